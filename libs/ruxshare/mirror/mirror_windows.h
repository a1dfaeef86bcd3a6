#pragma once

#include "ruxshare/capture/picture.h"
#include "ruxshare/common/window.h"

#include <map>
#include <string>

namespace vantu::rux {

// What the mirroring server's windows should look like.
struct MirrorLayout
{
    struct VideoWindow
    {
        VantuRect rect;
        bool bAttached = false;
    };

    VantuRect rcScreen{};
    uint32_t ulScreenStyle = ms_style_keep_aspect;
    uint32_t ulPasswordStyle = ms_style_topmost;
    bool bShown = false;
    std::map<uint32_t, VideoWindow> videoWindows;
    std::wstring strPasswordText; // Empty: no password window.
};

// The server's window with its video windows, and the window with the pairing code. The window thread's.
class CMirrorWindows
{
public:
    void Update(const MirrorLayout& layout);
    // Null blanks the windows.
    void ShowPicture(PicturePtr pPicture);

private:
    using WindowPtr = std::unique_ptr<CWindow>;
    using Painter = std::function<void(HDC hDC, const VantuRect& rcClient)>;

    static void Create(WindowPtr& pWindow, const CWindow::Options& options, Painter paint);
    void UpdateScreenWindow();
    void UpdatePasswordWindow();
    void Repaint() const;
    void PaintDevice(HDC hDC, const VantuRect& rcClient, bool bShowsDevice);
    void PaintPassword(HDC hDC, const VantuRect& rcClient) const;

    MirrorLayout m_layout;
    PicturePtr m_pPicture; // Until it has been converted.
    bool m_bHasPicture = false;
    CDib m_converted;

    WindowPtr m_pPassword;
    WindowPtr m_pScreen;
    std::map<uint32_t, WindowPtr> m_videoWindows;
};

} // namespace vantu::rux
