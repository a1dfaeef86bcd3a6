/*
 * Keeps a tree of windows and draws it in two passes over the render context. Prepare walks the
 * tree, creates the render objects that are missing and gives them their current contents and
 * areas; Render walks it again, sets the clipping and draws what was prepared. Both passes derive
 * a window's area from its parent's, so they must be given the same parent area. A failed step is
 * traced and costs only part of the picture.
 */
#include "render/wall/inner_wnd.h"

#include "core/rect.h"
#include "render/common/operation_trace.h"

#include <algorithm>

namespace vantu {
namespace {

// Rectangles come from the host. Kept within this, nothing that places video or pictures in them overflows.
constexpr int64_t kCoordinateLimit = 1 << 24;

// With a parent at x = 16777000 and a child at 1000, the sum 16778000 becomes 16777216. The caller
// adds in 64 bits, so the sum itself cannot overflow before it is clamped.
int32_t Bounded(int64_t llValue)
{
    return int32_t(std::clamp(llValue, -kCoordinateLimit, kCoordinateLimit));
}

COperationTrace TraceOf(const CInnerPic* pPic, const char* szOperation)
{
    return TraceOwner{pPic, "CInnerPic"}(szOperation);
}

COperationTrace TraceOf(const CInnerWnd* pWnd, const char* szOperation)
{
    return TraceOwner{pWnd, "CInnerWnd"}(szOperation);
}

void PreparePictures(CInnerWnd::PictureMap& pictures, IRenderContext& context, const VantuRect& area)
{
    for (auto& [ulId, picture] : pictures)
        picture.Prepare(context, area);
}

void RenderPictures(const CInnerWnd::PictureMap& pictures)
{
    for (const auto& [ulId, picture] : pictures)
        picture.Render();
}

} // namespace

void CInnerPic::Prepare(IRenderContext& context, const VantuRect& area)
{
    const COperationTrace trace = TraceOf(this, "Prepare");
    // The render picture is created once and kept, and later passes only prepare it again. If
    // creation left it null, the next pass tries again.
    if (m_pRenderPicture ||
        trace.Step(Succeeded(context.CreateRenderPicture(m_pRenderPicture.Put())), "pCtx->CreateRenderPicture"))
        // A failure is traced, and the window draws without the picture.
        (void)trace.Step(Succeeded(m_pRenderPicture->Prepare(m_desc, m_pixels, area)), "m_pRenderPicture->Prepare");
}

void CInnerPic::Render() const
{
    if (m_pRenderPicture)
        // A failure is traced, and drawing goes on.
        (void)TraceOf(this, "Render").Step(Succeeded(m_pRenderPicture->Render()), "m_pRenderPicture->Render");
}

CInnerWnd::CInnerWnd(WndId id, IInnerWndMgr& manager, CInnerWnd* pParent, const VantuRect& rect)
    : m_id(id), m_manager(manager), m_pParent(pParent), m_rect(rect)
{
    m_manager.RegisterWnd(m_id, this);
}

CInnerWnd::~CInnerWnd()
{
    // Goes first, so the manager no longer has this window registered while its children are being
    // destroyed.
    m_manager.UnregisterWnd(m_id);
    for (std::unique_ptr<CInnerWnd>& pChild : m_children) {
        TraceOf(this, "Uninit").Warning(" %p destory sub innerwnd %p", m_id, pChild->m_id);
        // Each child is destroyed right after its own warning, and takes its subtree with it.
        pChild.reset();
    }
}

// The child registers itself in its constructor and from then on belongs to m_children.
void CInnerWnd::CreateChild(WndId id, const VantuRect& rect)
{
    if (auto* pChild = new (std::nothrow) CInnerWnd(id, m_manager, this, rect))
        m_children.emplace_back(pChild);
}

void CInnerWnd::DestroyChild(const CInnerWnd& child)
{
    // Matches by address and destroys the child with all its descendants, so the caller's
    // reference is dead afterwards.
    std::erase_if(m_children, [pDoomed = &child](const auto& pChild) { return pChild.get() == pDoomed; });
}

void CInnerWnd::SetFrame(RefPtr<IVideoFrame> pFrame, const VideoFrameExtraInfo& extra)
{
    // Releases the frame held before. The new one reaches the render frame at the next Prepare.
    m_pFrame = std::move(pFrame);
    m_extra = extra;
}

// Positions are relative to the parent: a child at (10, 20) in a parent at (100, 50) lands at
// (110, 70), its size unchanged. Without an area the callers return early, so a hidden window
// hides its whole subtree.
std::optional<VantuRect> CInnerWnd::AreaIn(const VantuRect& parentArea) const
{
    if (!m_bVisible || m_rect.width == 0)
        return std::nullopt;
    return VantuRect{Bounded(int64_t{parentArea.x} + m_rect.x), Bounded(int64_t{parentArea.y} + m_rect.y),
                     Bounded(m_rect.width), Bounded(m_rect.height)};
}

void CInnerWnd::Prepare(const VantuRect& parentArea, IRenderContext& context)
{
    const std::optional<VantuRect> area = AreaIn(parentArea);
    if (!area)
        return;

    PreparePictures(m_bgPics, context, *area);
    // A failure ends it with a trace; the pictures and children are prepared all the same.
    (void)InnerPrepare(context, *area);
    PreparePictures(m_fgPics, context, *area);
    for (const auto& pChild : m_children)
        pChild->Prepare(*area, context);
}

bool CInnerWnd::InnerPrepare(IRenderContext& context, const VantuRect& area)
{
    const auto step = [trace = TraceOf(this, "InnerPrepare")](KvResult result, const char* szStep) {
        return trace.Step(Succeeded(result), szStep);
    };
    // The chain stops at the first failure, so the video is not prepared when the colour could not
    // be. Objects already created are kept and used again on the next pass.
    return (m_pRenderColor || step(context.CreateRenderColor(m_pRenderColor.Put()), "pCtx->CreateRenderColor")) &&
           step(m_pRenderColor->Prepare(m_color, area), "m_pRenderColor->Prepare") &&
           (m_pRenderFrame || step(context.CreateRenderFrame(m_pRenderFrame.Put()), "pCtx->CreateRenderFrame")) &&
           step(m_pRenderFrame->Prepare(m_pFrame.Get(), m_extra, m_aspect, m_mirroring, area),
                "m_pRenderFrame->Prepare");
}

void CInnerWnd::Render(const VantuRect& parentArea, const VantuRect& parentClip, IRenderContext& context) const
{
    const std::optional<VantuRect> area = AreaIn(parentArea);
    // A window never draws outside any of its ancestors: with a parent clip from x = 0 to 100, a
    // child at 80 that is 50 wide is cut to 80 to 100.
    const std::optional<VantuRect> clip = area ? IntersectRectXYWH(*area, parentClip) : std::nullopt;
    // If the clipping cannot be set, an earlier window's would still apply, so this window and its
    // children are left out.
    if (!clip || !TraceOf(this, "Render").Step(Succeeded(context.SetClipping(*clip)), "pCtx->SetClipping"))
        return;

    // The order sets what covers what: colour, background pictures, video, foreground pictures,
    // then children. Children also change the context's clipping, so the window's own drawing has
    // to be finished before them.
    InnerRender();
    RenderPictures(m_fgPics);
    for (const auto& pChild : m_children)
        pChild->Render(*area, *clip, context);
}

void CInnerWnd::InnerRender() const
{
    const COperationTrace trace = TraceOf(this, "InnerRender");
    // A missing colour object does not hold the video back, but one that fails to draw does. The
    // background pictures are drawn in either case.
    const bool bColored = !m_pRenderColor || trace.Step(Succeeded(m_pRenderColor->Render()), "m_pRenderColor->Render");
    RenderPictures(m_bgPics);
    if (bColored && m_pRenderFrame)
        // A failure is traced, and drawing goes on.
        (void)trace.Step(Succeeded(m_pRenderFrame->Render()), "m_pRenderFrame->Render");
}

} // namespace vantu
