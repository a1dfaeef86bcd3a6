/*
 * Turns and mirrors pictures with an affine map on the unit square. MakeRotateMirrorXform builds
 * the map from picture to window and GetRotateMirrorXform its inverse. Both the texture
 * coordinates and the pixel copy use the inverse, because they go through the window's corners or
 * pixels and look up where each one comes from. Rectangles carry mirroring as negative extents,
 * which EdgesOf turns into crossed edges.
 */
#include "render/common/orientation.h"

#include "render/common/placement.h"

#include <algorithm>
#include <cstring>

namespace vantu {
namespace {

// By Rotation.
constexpr Xform kRotations[] = {
    {1, 0, 0, 1, 0, 0},
    {0, 1, -1, 0, 1, 0},
    {-1, 0, 0, -1, 1, 1},
    {0, -1, 1, 0, 0, 1},
};

constexpr ptrdiff_t kPixelBytes = 4;

// Just far enough for the outermost destination pixel to sample the centre of the outermost texel.
void InsetAxis(float& from, float& to, int32_t lTextureLength, int32_t lDestinationLength)
{
    const float length = to - from;
    // A picture that is not enlarged keeps its edges. For a span of at least one texel this also
    // keeps a destination of one pixel away from the division by zero below.
    if (length >= float(lDestinationLength))
        return;

    // For 4 texels over 8 pixels the inset is 0.5 * 4 / 7 = 0.286. The step becomes 3.43 / 8 =
    // 0.429, so the first pixel's centre samples at 0.286 + 0.214 = 0.5.
    const float inset = 0.5f * (float(lDestinationLength) - length) / float(lDestinationLength - 1);
    if (from > 0)
        from += inset;
    if (to < float(lTextureLength))
        to -= inset;
}

} // namespace

PointF TransformPointByXform(const Xform& xform, PointF point)
{
    return {xform.eM11 * point.x + xform.eM21 * point.y + xform.eDx,
            xform.eM12 * point.x + xform.eM22 * point.y + xform.eDy};
}

Xform MakeRotateMirrorXform(Rotation rotation, Mirroring mirroring)
{
    Xform x = kRotations[size_t(rotation)];
    if (mirroring.bYAxis)
        x = {-x.eM11, x.eM12, -x.eM21, x.eM22, 1 - x.eDx, x.eDy};
    if (mirroring.bXAxis)
        x = {x.eM11, -x.eM12, x.eM21, -x.eM22, x.eDx, 1 - x.eDy};
    return x;
}

// Upright and half turns, mirrored or not, undo themselves. A quarter turn is undone by the
// opposite one with the mirror moved to the other axis: k90 with bYAxis and k270 with bXAxis both
// give x' = y, y' = x.
Xform GetRotateMirrorXform(Rotation rotation, Mirroring mirroring)
{
    if (!SwapsAxes(rotation))
        return MakeRotateMirrorXform(rotation, mirroring);
    return MakeRotateMirrorXform(rotation == Rotation::k90 ? Rotation::k270 : Rotation::k90,
                                 {.bXAxis = mirroring.bYAxis, .bYAxis = mirroring.bXAxis});
}

// The start moves to the last pixel, which still belongs to the rectangle: x 10, width 4 becomes x
// 13, width -4.
VantuRect ApplyMirroring(VantuRect rect, Mirroring mirroring)
{
    if (mirroring.bYAxis)
        rect = {rect.x + rect.width - 1, rect.y, -rect.width, rect.height};
    if (mirroring.bXAxis)
        rect = {rect.x, rect.y + rect.height - 1, rect.width, -rect.height};
    return rect;
}

RectF EdgesOf(const VantuRect& rect)
{
    // A mirrored rectangle includes its start pixel, so its edge is one further on: x 13, width -4
    // runs from 14 to 10.
    const float left = float(rect.x) + (rect.width < 0 ? 1.0f : 0.0f);
    const float top = float(rect.y) + (rect.height < 0 ? 1.0f : 0.0f);
    return {left, top, left + float(rect.width), top + float(rect.height)};
}

Corners RectToPositions(const RectF& rect)
{
    return {{{rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}}};
}

Corners CalcTexcoords(const RectF& source, VantuSize texture, const Xform& xform)
{
    Corners corners = kUnitCorners;
    for (PointF& corner : corners) {
        const PointF unit = TransformPointByXform(xform, corner);
        corner = {(source.left + unit.x * (source.right - source.left)) / float(texture.width),
                  (source.top + unit.y * (source.bottom - source.top)) / float(texture.height)};
    }
    return corners;
}

Corners CalcFrameTexcoords(const VantuRect& source, VantuSize texture, VantuSize destination, Rotation rotation,
                           Mirroring mirroring)
{
    // The destination is measured in the window; a quarter turn swaps its sides to match the
    // texture's axes.
    const VantuSize upright = Rotated(destination, rotation);
    RectF edges = EdgesOf(source);
    InsetAxis(edges.left, edges.right, texture.width, upright.width);
    InsetAxis(edges.top, edges.bottom, texture.height, upright.height);
    return CalcTexcoords(edges, texture, GetRotateMirrorXform(rotation, mirroring));
}

void OrientPixels(const PictureView& src, const PictureView& dst, Rotation rotation, Mirroring mirroring)
{
    const Xform xform = GetRotateMirrorXform(rotation, mirroring);
    const ptrdiff_t pitch = src.pitches[0];
    // One pixel right or down in dst is a fixed byte step in src. At k90 stepX is -pitch and stepY
    // is +4, starting at the bottom left pixel.
    const ptrdiff_t stepX = ptrdiff_t(xform.eM11) * kPixelBytes + ptrdiff_t(xform.eM12) * pitch;
    const ptrdiff_t stepY = ptrdiff_t(xform.eM21) * kPixelBytes + ptrdiff_t(xform.eM22) * pitch;
    const uint8_t* pFirst =
        src.Row(0, xform.eDy > 0 ? src.ulHeight - 1 : 0) + (xform.eDx > 0 ? src.ulWidth - 1 : 0) * kPixelBytes;

    // In strips, so that walking down the source's columns stays in the cache.
    constexpr ptrdiff_t kStripWidth = 64;
    const ptrdiff_t width = dst.ulWidth;
    for (ptrdiff_t left = 0; left < width; left += kStripWidth) {
        const ptrdiff_t right = std::min(left + kStripWidth, width);
        for (uint32_t y = 0; y < dst.ulHeight; ++y) {
            const uint8_t* pSource = pFirst + ptrdiff_t(y) * stepY;
            uint8_t* pRow = dst.Row(0, y);
            for (ptrdiff_t x = left; x < right; ++x)
                std::memcpy(pRow + x * kPixelBytes, pSource + x * stepX, kPixelBytes);
        }
    }
}

} // namespace vantu
