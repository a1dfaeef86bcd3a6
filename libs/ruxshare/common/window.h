#pragma once

#include "ruxshare/common/gdi.h"

#include <functional>
#include <optional>

namespace vantu::rux {

// A window of the library. It is made, used and destroyed on the window thread. Declare it as its owner's last member,
// so that no message reaches a half-destroyed owner.
class CWindow
{
public:
    // Gives nothing to leave the message to the system.
    using Handler = std::function<std::optional<LRESULT>(UINT uMsg, WPARAM wParam, LPARAM lParam)>;

    struct Options
    {
        DWORD dwStyle = WS_POPUP;
        DWORD dwExStyle = 0;
        const wchar_t* szTitle = L"";
        VantuRect rect{};
        HWND hParent = nullptr;
        bool bDecoration = false; // Lies on shared content without hiding it from the capture.
    };

    CWindow(const Options& options, Handler handler);
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    ~CWindow();

    operator HWND() const { return m_hWnd; }

    // Moves and shows it without activating it; without hInsertAfter it keeps its place among the others.
    void Place(const VantuRect& rect, std::optional<HWND> hInsertAfter = std::nullopt) const;
    void Hide() const { ShowWindow(m_hWnd, SW_HIDE); }
    VantuRect ClientRect() const;
    // Answers WM_PAINT.
    LRESULT Paint(const std::function<void(HDC)>& draw) const;

    // Any thread, any window.
    static bool IsDecoration(HWND hWnd);

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    const wchar_t* const m_szClass;
    const Handler m_handler;
    HWND m_hWnd = nullptr;
};

// Calls a function at intervals on the window thread, for as long as it lives there.
class CTicker
{
public:
    CTicker(UINT uIntervalMs, std::function<void()> tick);

private:
    CWindow m_window;
};

} // namespace vantu::rux
