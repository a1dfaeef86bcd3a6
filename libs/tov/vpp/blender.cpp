/*
 * Mixes planes by an alpha plane, and lays an overlay over part of a canvas. Luma and chroma are
 * handled in turn: each plane is clipped to the canvas, fitted to its place and blended onto the
 * canvas itself. The scaling buffers are reused, so each plane is blended before the next is
 * fitted.
 */
#include "tov/vpp/blender.h"

#include <libyuv/planar_functions.h>

#include <algorithm>

namespace vantu::codec {

void BlendPlanes(const Plane& front, const Plane& back, const Plane& alpha, const Plane& destination)
{
    libyuv::BlendPlane(front.data, front.stride, back.data, back.stride, alpha.data, alpha.stride, destination.data,
                       destination.stride, destination.width, destination.height);
}

tovResult CBlender::Blend(const Picture& overlay, const Plane& alpha, const tovRect& place, const Picture& canvas)
{
    if (place.Width > kMaxDimension || place.Height > kMaxDimension)
        return Code_InvalidArgument;

    // The shift rounds down for negative positions too, where a division would round towards zero:
    // -3 >> 1 is -2, but -3 / 2 is -1.
    const tovRect chromaPlace{place.x >> 1, place.y >> 1, place.Width / 2, place.Height / 2};
    tovResult result = Code_Ok;
    for (int i = 0; i < kTovMaxPlanes && result == Code_Ok; ++i)
        result = BlendPlane(overlay[i], alpha, i == kY ? place : chromaPlace, canvas[i]);
    return result;
}

tovResult CBlender::BlendPlane(const Plane& overlay, const Plane& alpha, const tovRect& place, const Plane& canvas)
{
    if (place.Width <= 0 || place.Height <= 0 || place.x >= canvas.width || place.y >= canvas.height)
        return Code_Ok;
    // With x = -20, a width of 100 and a canvas 64 wide, left is 0 and width is min(80, 64) = 64;
    // the overlay's crop then starts at column 20.
    const int left = std::max(place.x, 0);
    const int top = std::max(place.y, 0);
    const int width = std::min(place.x + place.Width, canvas.width) - left;
    const int height = std::min(place.y + place.Height, canvas.height) - top;
    if (width <= 0 || height <= 0)
        return Code_Ok;

    // Both are scaled to the whole place, not just its visible part, so that clipping does not
    // change the scale.
    const auto fittedOverlay = Fit(overlay, place, m_scaledOverlay);
    const auto fittedAlpha = Fit(alpha, place, m_scaledAlpha);
    if (!fittedOverlay || !fittedAlpha)
        return Code_OutOfMemory;

    const auto visible = [&](const Plane& plane) { return plane.Crop(left - place.x, top - place.y, width, height); };
    const Plane covered = canvas.Crop(left, top, width, height);
    BlendPlanes(visible(*fittedOverlay), covered, visible(*fittedAlpha), covered);
    return Code_Ok;
}

std::optional<Plane> CBlender::Fit(const Plane& plane, const tovRect& place, CPictureBuffer& buffer)
{
    if (plane.width == place.Width && plane.height == place.Height)
        return plane;
    const auto scaled = buffer.GetPlane(place.Width, place.Height);
    return scaled && m_scaler.Scale(plane, *scaled) == Code_Ok ? scaled : std::nullopt;
}

} // namespace vantu::codec
