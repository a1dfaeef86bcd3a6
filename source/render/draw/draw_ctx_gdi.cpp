/*
 * Composes a pass with GDI in a back buffer and copies it to the window in DrawEnd. Move sets both
 * the size of that buffer and the origin from which InBackBuffer counts, so client rectangles are
 * shifted before they are drawn. The pictures draw into the same device context and use the pixel
 * conversion offered here.
 */
#include "render/draw/draw_ctx_gdi.h"

#include "core/os/clock.h"
#include "core/os/system.h"
#include "render/common/placement.h"
#include "render/common/render_object_helper.h"
#include "render/common/window_geometry.h"
#include "render/draw/draw_pic_gdi.h"

namespace vantu {
namespace {

// GDI has no vertical blank to wait for. This caps it at 25 passes a second.
constexpr uint32_t kPauseMs = 40;

} // namespace

bool CDrawCtx_GDI::Init(HWND hWnd, const VantuRect& area)
{
    m_hWnd = hWnd;
    (void)Move(area); // it traces a failure and always succeeds
    return true;
}

KvResult CDrawCtx_GDI::Move(const VantuRect& area)
{
    // Kept even if the bitmap fails, so later coordinates follow the new place.
    m_area = area;
    if (!m_backBuffer.Resize(SizeOf(area)))
        m_trace("DoCreate").Error(" CreateDIBSection failed!   errorcode = 0x%x.", LastSystemError());
    return kOk;
}

KvResult CDrawCtx_GDI::CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture)
{
    // RawTypeOf would take an unknown format for 32-bit pixels, so it is turned away here.
    if (desc.HasKnownFormat())
        return CDrawPic_GDI::CreateInstance(desc, *this, ppPicture);
    m_trace("CreateDrawPicture").Error(", unknown fmt! fmt = %d", int(desc.format));
    return kFailed;
}

KvResult CDrawCtx_GDI::FillColor(const VantuRect& rect, const VantuColor& color)
{
    // With the area at (100, 50), a rectangle at (120, 60) is filled at (20, 10) of the buffer.
    FillSolid(BackDc(), InBackBuffer(rect), RGB(color.red, color.green, color.blue));
    return kOk;
}

KvResult CDrawCtx_GDI::SetClipping(const VantuRect& rect)
{
    const RECT edges = VantuRect_2_RECT(InBackBuffer(rect));
    // IntersectClipRect can only shrink the clip region. Without this reset each new clip would be
    // cut by the one before.
    SelectClipRgn(BackDc(), nullptr);
    IntersectClipRect(BackDc(), edges.left, edges.top, edges.right, edges.bottom);
    return kOk;
}

KvResult CDrawCtx_GDI::DrawBegin()
{
    (void)SetClipping(m_area); // it always succeeds
    // The clip was widened first, because one left from the last pass would keep parts of the old
    // image from being cleared.
    return FillColor(m_area, {});
}

KvResult CDrawCtx_GDI::DrawEnd()
{
    (void)SetClipping(m_area); // it always succeeds
    m_label.Draw(BackDc(), {0, 0}, m_area.width);
    // Without a window DC the pass is not shown, yet the pause and kOk follow all the same, so a
    // drawing loop keeps its pace.
    if (const HDC hWindowDc = GetDcForCopying(m_hWnd)) {
        CopyOrStretch(hWindowDc, m_area, BackDc(), InBackBuffer(m_area));
        ReleaseDC(m_hWnd, hWindowDc);
    }
    SleepMs(kPauseMs);
    return kOk;
}

void CDrawCtx_GDI::Blt_2_X8R8G8B8(const PictureView& src, const PictureView& dst)
{
    if (src.space == ColorSpace::kBGRA) {
        CRenderObjectHelper::X8R8G8B8_2_X8R8G8B8(src, dst);
    } else if (src.space == ColorSpace::kBGR24) {
        CRenderObjectHelper::R8G8B8_2_X8R8G8B8(src, dst);
    } else if (!m_process.ColorSpaceCvt(src, dst)) {
        m_trace("Blt_2_X8R8G8B8")
            .Error(" CVideoProcess::%s failed!", CVideoProcess::ColorSpaceCvtName(src.space, dst.space).szText);
    }
}

} // namespace vantu
