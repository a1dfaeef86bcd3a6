/*
 * Clips the cursor to the canvas, then blends the visible part: directly for BGR24, and for I420
 * by way of an intermediate AYUV picture in m_memWork, which is kept between calls. False means
 * that a step of the I420 path failed.
 */
#include "sharing/pipeline/cursor_painter.h"

#include "core/rect.h"
#include "video/frame_picture.h"
#include "video/geometry.h"

namespace vantu {

bool CCursorPainter::Paint(const PictureView& cursor, const VantuRect& rcTarget, const PictureView& canvas)
{
    const bool bI420 = canvas.space == ColorSpace::kI420;
    const TraceSite site{m_pOwner, m_szClass, bI420 ? "BlendCursor_2_I420Canvas" : "BlendCursor_2_BGR24Canvas"};
    if (SizeOf(cursor) != VideoSize{uint32_t(rcTarget.width), uint32_t(rcTarget.height)}) {
        site.Error("scale (%u,%u) to (%u,%u) unsuported!", cursor.ulWidth, cursor.ulHeight, rcTarget.width,
                   rcTarget.height);
        return true;
    }

    const auto visible = IntersectRectXYWH(rcTarget, {0, 0, int32_t(canvas.ulWidth), int32_t(canvas.ulHeight)});
    if (!visible)
        return true;
    const auto [x, y, w, h] = *visible;
    // Where the visible part starts within the cursor. A 32-pixel cursor at x = -5 leaves 27
    // visible pixels, starting at its column 5.
    const VantuPoint from{x - rcTarget.x, y - rcTarget.y};
    if (bI420)
        return BlendOntoI420(site, cursor, from, *visible, canvas);
    CVideoHelper::BlendBGRA_2_BGR24(cursor.Crop(from.x, from.y, w, h), canvas.Crop(x, y, w, h));
    return true;
}

bool CCursorPainter::BlendOntoI420(const TraceSite& site, const PictureView& cursor, const VantuPoint& from,
                                   const VantuRect& rcVisible, const PictureView& canvas)
{
    // Chroma is shared by blocks of two by two pixels, so position and size are rounded down to
    // even: x = 7 with width 27 becomes 6 with 26.
    const VantuRect rcEven{rcVisible.x & ~1, rcVisible.y & ~1, rcVisible.width & ~1, rcVisible.height & ~1};
    // A strip one pixel wide or high rounds to nothing, which counts as success.
    if (rcEven.width == 0 || rcEven.height == 0)
        return true;

    const PictureView part = cursor.Crop(EvenDown(from.x), EvenDown(from.y), rcEven.width, rcEven.height);
    const auto ayuv = ReservePicture(site, m_memWork, ColorSpace::kAYUV420Planar, SizeOf(part));
    if (!ayuv)
        return false;
    if (!m_process.ColorSpaceCvt(part, *ayuv))
        site.Error("CVideoProcess::ColorSpaceCvt_BGRA_2_xYUV failed!");
    else if (!m_process.Blend_xYUV_2_I420(*ayuv, rcEven, canvas))
        site.Error("CVideoProcess::Blend_xYUV_2_I420 failed!");
    else
        return true;
    return false;
}

} // namespace vantu
