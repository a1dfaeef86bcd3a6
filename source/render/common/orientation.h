// Rotating and mirroring a picture: as texture coordinates for Direct3D, and as a pixel copy for GDI.
#pragma once

#include "render/common/raw_desc.h"

#include <array>

namespace vantu {

struct Mirroring
{
    bool bXAxis = false; // Exchanges top and bottom.
    bool bYAxis = false; // Exchanges left and right.

    bool operator==(const Mirroring&) const = default;
};

struct PointF
{
    float x;
    float y;

    bool operator==(const PointF&) const = default;
};

// Edges between pixels. right < left or bottom < top mirrors.
struct RectF
{
    float left;
    float top;
    float right;
    float bottom;
};

// Maps (x, y) to (eM11 x + eM21 y + eDx, eM12 x + eM22 y + eDy), as GDI's XFORM does.
struct Xform
{
    float eM11 = 1;
    float eM12 = 0;
    float eM21 = 0;
    float eM22 = 1;
    float eDx = 0;
    float eDy = 0;
};

// In the order of a triangle strip: top left, top right, bottom left, bottom right.
using Corners = std::array<PointF, 4>;

constexpr Corners kUnitCorners{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};

PointF TransformPointByXform(const Xform& xform, PointF point);

// On the unit square: from the picture to the window, rotating first. The two flags travel as one named record because
// they are so easily swapped.
Xform MakeRotateMirrorXform(Rotation rotation, Mirroring mirroring);
// The inverse: from the window to the texture.
Xform GetRotateMirrorXform(Rotation rotation, Mirroring mirroring);

// Mirrors a rectangle onto itself by negative extents.
VantuRect ApplyMirroring(VantuRect rect, Mirroring mirroring);

RectF EdgesOf(const VantuRect& rect);
Corners RectToPositions(const RectF& rect);

// The coordinates that show source, a rectangle of texels, turned by xform.
Corners CalcTexcoords(const RectF& source, VantuSize texture, const Xform& xform = {});

// CalcTexcoords for a picture that may not fill its texture. Enlarging filters across the edges of source; where those
// lie inside the texture, they are drawn in by less than half a texel so that nothing from beyond them shows.
Corners CalcFrameTexcoords(const VantuRect& source, VantuSize texture, VantuSize destination,
                           Rotation rotation = Rotation::k0, Mirroring mirroring = {});

// Copies 32-bit pixels; dst has the rotated size.
void OrientPixels(const PictureView& src, const PictureView& dst, Rotation rotation, Mirroring mirroring);

} // namespace vantu
