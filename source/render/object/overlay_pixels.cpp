#include "render/object/overlay_pixels.h"

#include "core/os/system.h"
#include "render/common/gdi_surface.h"

#include <windows.h>

namespace vantu {

std::optional<COverlayPixels> COverlayPixels::OfBitmap(BitmapHandle hBitmap, const TraceOwner& owner)
{
    const COperationTrace trace = owner("CreateTexture");
    DIBSECTION section{};
    const int nDescribed = GetObjectW(hBitmap, sizeof(section), &section);
    if (nDescribed != sizeof(DIBSECTION) && nDescribed != sizeof(BITMAP)) {
        trace.Error(" GetObject failed! rt = %d,errorcode = 0x%x.", nDescribed, LastSystemError());
        return std::nullopt;
    }

    COverlayPixels pixels;
    pixels.m_size = {section.dsBm.bmWidth, section.dsBm.bmHeight};
    pixels.m_bHasAlpha = HasAlphaBits(section, nDescribed);
    pixels.m_pBitmapBits = GetBGR32Bits(hBitmap);
    if (!trace.SubStep(bool(pixels.m_pBitmapBits), "GetBits"))
        return std::nullopt;
    return pixels;
}

std::optional<COverlayPixels> COverlayPixels::OfCursor(const RenderCursorDesc& shape, const TraceOwner& owner)
{
    auto texels = MakeCursorTexels(shape);
    if (!texels) {
        owner("CreateTexture").Error(", unsupported BitsPixel!  BitsPixel = %u.", shape.bitsPerPixel);
        return std::nullopt;
    }

    COverlayPixels pixels;
    pixels.m_size = {int32_t(shape.ulWidth), int32_t(shape.ulHeight)};
    pixels.m_vecCursorTexels = std::move(*texels);
    return pixels;
}

PictureView COverlayPixels::View() const
{
    const void* pData = m_pBitmapBits ? static_cast<const void*>(m_pBitmapBits.get()) : m_vecCursorTexels.data();
    return PictureView::Contiguous(ColorSpace::kBGRA, pData, m_size.width, m_size.height);
}

} // namespace vantu
