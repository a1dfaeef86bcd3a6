// The worker's side of the wall's windows. Only the worker touches them, so they have no locks.
#pragma once

#include "render/model/render_model.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantu {

// The address of the wall or of the sub renderer that a window belongs to. It is only compared, never followed.
using WndId = const void*;

class CInnerWnd;

class IInnerWndMgr
{
public:
    virtual void RegisterWnd(WndId id, CInnerWnd* pWnd) = 0;
    virtual void UnregisterWnd(WndId id) = 0;
};

class CInnerPic
{
public:
    CInnerPic(const RenderPicDesc& desc, PicturePixels pixels) : m_desc(desc), m_pixels(std::move(pixels)) {}

    void SetDesc(const RenderPicDesc& desc) { m_desc = desc; }
    void Prepare(IRenderContext& context, const VantuRect& area);
    void Render() const;

private:
    RenderPicDesc m_desc;
    PicturePixels m_pixels;
    RefPtr<IRenderPicture> m_pRenderPicture;
};

enum class PictureLayer
{
    kBackground,
    kForeground,
};

// A node of the tree. It owns its children, and is known to the manager for as long as it lives.
class CInnerWnd
{
public:
    using PictureMap = std::map<uint32_t, CInnerPic>;

    CInnerWnd(WndId id, IInnerWndMgr& manager, CInnerWnd* pParent, const VantuRect& rect);
    ~CInnerWnd();
    CInnerWnd(const CInnerWnd&) = delete;
    CInnerWnd& operator=(const CInnerWnd&) = delete;

    CInnerWnd* Parent() const { return m_pParent; }
    void CreateChild(WndId id, const VantuRect& rect);
    void DestroyChild(const CInnerWnd& child);

    void Move(const VantuRect& rect) { m_rect = rect; }
    void Show(bool bVisible) { m_bVisible = bVisible; }
    void SetBackgroundColor(const VantuColor& color) { m_color = color; }
    void SetAspectRatio(RenderAspectRatioMode mode) { m_aspect = mode; }
    void SetMirroring(Mirroring mirroring) { m_mirroring = mirroring; }
    // Null clears the video.
    void SetFrame(RefPtr<IVideoFrame> pFrame, const VideoFrameExtraInfo& extra);
    PictureMap& Pictures(PictureLayer layer) { return layer == PictureLayer::kBackground ? m_bgPics : m_fgPics; }

    // Both take in the whole subtree. Failures are traced, and the rest of the tree goes on.
    void Prepare(const VantuRect& parentArea, IRenderContext& context);
    void Render(const VantuRect& parentArea, const VantuRect& parentClip, IRenderContext& context) const;

private:
    // In the host's window; nothing when the window and its children are left out.
    std::optional<VantuRect> AreaIn(const VantuRect& parentArea) const;
    [[nodiscard]] bool InnerPrepare(IRenderContext& context, const VantuRect& area);
    void InnerRender() const;

    const WndId m_id;
    IInnerWndMgr& m_manager;
    CInnerWnd* const m_pParent;
    std::vector<std::unique_ptr<CInnerWnd>> m_children;

    VantuRect m_rect; // Relative to the parent.
    bool m_bVisible = true;
    VantuColor m_color{};
    PictureMap m_bgPics;
    PictureMap m_fgPics;
    RefPtr<IVideoFrame> m_pFrame;
    VideoFrameExtraInfo m_extra;
    RenderAspectRatioMode m_aspect = kAspectStretch;
    Mirroring m_mirroring;

    RefPtr<IRenderColor> m_pRenderColor;
    RefPtr<IRenderFrame> m_pRenderFrame;
};

} // namespace vantu
