/*
 * Holds a whole picture as 32-bit pixels and copies or blends its visible part into the context's
 * back buffer. UpdateData fills m_bitmap and UpdateVertex works out the placement. Draw uses
 * m_bitmap directly when the picture is upright, and otherwise m_turned, which it rebuilds only
 * after one of the two updates has marked it stale.
 */
#include "render/draw/draw_pic_gdi.h"

#include "core/os/system.h"
#include "render/common/placement.h"

namespace vantu {

// A picture without its bitmap is handed out all the same, and draws nothing.
bool CDrawPic_GDI::Init()
{
    (void)DoCreate(m_bitmap, m_desc.size);
    return true;
}

bool CDrawPic_GDI::DoCreate(CGdiSurface& bitmap, VantuSize size) const
{
    const COperationTrace trace = m_trace("DoCreate");
    if (!bitmap.Dc())
        return trace.Error(" GetDC failed!   errorcode=0x%x.", LastSystemError());
    return bitmap.Resize(size) || trace.Error(" CreateDIBSection failed!   errorcode = 0x%x.", LastSystemError());
}

KvResult CDrawPic_GDI::UpdateData(const uint8_t* pData)
{
    const COperationTrace trace = m_trace("DoUpdateData");
    const PictureView src = m_desc.Raw(pData).View();
    const PictureView dst = m_bitmap.Pixels();
    if (m_bitmap.IsEmpty())
        trace.Error(" NULL == m_ds.dsBm.bmBits!");
    else if (!Guarded([&] { m_ctx.Blt_2_X8R8G8B8(src, dst); }))
        trace.Error(" m_pCtx->Blt_2_X8R8G8B8() occur an exception!");
    // Set after a failure too, since the bitmap may have been partly written.
    m_bTurnedIsStale = true;
    return kOk;
}

KvResult CDrawPic_GDI::UpdateVertex(const DrawPicPlacement& placement)
{
    m_placement = placement;
    // The source arrives relative to the valid rectangle, but the bitmap holds the whole picture:
    // a valid rectangle at x = 8 and a source at x = 2 give 10.
    m_placement.source.x += m_desc.validRect.x;
    m_placement.source.y += m_desc.validRect.y;
    m_placement.destination = Unmirrored(placement.destination);
    // A negative size is one more mirroring, so it toggles the flag: a width of -100 together with
    // bYAxis already set cancels out.
    m_placement.mirroring.bXAxis ^= placement.destination.height < 0;
    m_placement.mirroring.bYAxis ^= placement.destination.width < 0;
    m_bTurnedIsStale = true;
    if (IsUpright())
        m_turned.Free();
    return kOk;
}

KvResult CDrawPic_GDI::Draw()
{
    if (m_bitmap.IsEmpty())
        return kOk;

    if (IsUpright())
        DrawFrom(m_bitmap, m_placement.source);
    else if (!m_bTurnedIsStale || Turn())
        DrawFrom(m_turned, RectOf(m_turned.Size()));
    return kOk;
}

bool CDrawPic_GDI::Turn()
{
    const VantuRect& source = m_placement.source;
    // The copy has the size of the source after rotation, so DrawFrom can take it whole.
    if (!DoCreate(m_turned, Rotated(SizeOf(source), m_placement.rotation)))
        return false;
    OrientPixels(m_bitmap.Pixels().Crop(source.x, source.y, source.width, source.height), m_turned.Pixels(),
                 m_placement.rotation, m_placement.mirroring);
    // Cleared only on success, so a copy that could not be made is tried again at the next Draw.
    m_bTurnedIsStale = false;
    return true;
}

void CDrawPic_GDI::DrawFrom(const CGdiSurface& bitmap, const VantuRect& source) const
{
    const VantuRect destination = m_ctx.InBackBuffer(m_placement.destination);
    // Opaque needs both a format without blending and an alpha of 255. Dynamic pictures are copied
    // whatever their alpha.
    const bool bOpaque = m_desc.format != DrawPicFormat::kBGRA && m_placement.alpha == UINT8_MAX;
    if (m_desc.bDynamic || bOpaque)
        CopyOrStretch(m_ctx.BackDc(), destination, bitmap.Dc(), source);
    else
        BlendOver(m_ctx.BackDc(), destination, bitmap.Dc(), source, m_placement.alpha);
}

} // namespace vantu
