#pragma once

#include "core/os/windows/bitmap.h"
#include "render/common/cursor_shape.h"
#include "render/common/operation_trace.h"
#include "video/picture_view.h"

namespace vantu {

// An overlay picture or a cursor on its way into a texture: top-down 32-bit pixels with premultiplied alpha. Failures
// are traced as the owner's CreateTexture.
class COverlayPixels
{
public:
    static std::optional<COverlayPixels> OfBitmap(BitmapHandle hBitmap, const TraceOwner& owner);
    static std::optional<COverlayPixels> OfCursor(const RenderCursorDesc& shape, const TraceOwner& owner);

    PictureView View() const;
    VantuSize Size() const { return m_size; }
    bool HasAlpha() const { return m_bHasAlpha; }

private:
    BGR32Bits m_pBitmapBits;
    std::vector<uint32_t> m_vecCursorTexels;
    VantuSize m_size{};
    bool m_bHasAlpha = true;
};

} // namespace vantu
