/*
 * Checks the arithmetic that places pictures, anchored rectangles and cursors, and the texture
 * coordinates of a rotated frame. Results are compared with numbers worked out beforehand,
 * including empty sizes and values at the limits of 32 bits.
 */
#include "render/common/orientation.h"
#include "render/common/placement.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

using enum LayoutMode;

TEST(Placement, ModesPlaceThePicture)
{
    // The first mode serves pictures smaller than the area, the second larger ones. Filling gives
    // 400 * 640 / 360 = 711 across, starting at (400 - 711) / 2 = -155. Panning is clamped to the
    // overhang: 1500 becomes 1920 - 800 = 1120, and -5 becomes 0.
    const struct
    {
        LayoutSettings settings;
        VantuSize picture;
        VantuRect area;
        VantuRect expected;
    } cases[] = {
        {{kNatural, kStretch}, {320, 240}, {0, 0, 640, 480}, {160, 120, 320, 240}},
        {{kFit, kStretch}, {320, 240}, {5, 6, 640, 480}, {5, 6, 640, 480}},
        {{kStretch, kFit}, {640, 360}, {0, 0, 400, 400}, {0, 88, 400, 224}},
        {{kStretch, kFit}, {1280, 720}, {0, 0, 640, 480}, {0, 60, 640, 359}},
        {{kStretch, kFill}, {640, 360}, {0, 0, 400, 400}, {-155, 0, 711, 400}},
        {{kStretch, kNatural, {1500, -5}}, {1920, 1080}, {0, 0, 800, 600}, {-1120, 0, 1920, 1080}},
        // Larger on one axis only, so the shrink mode centres that axis and pans the other.
        {{kStretch, kNatural, {50, 50}}, {400, 1000}, {0, 0, 800, 600}, {200, -50, 400, 1000}},
        {{kCallback, kCallback}, {10, 10}, {1, 2, 30, 40}, {1, 2, 30, 40}},
        {{kFit, kFit}, {0, 10}, {0, 0, 30, 40}, {0, 0, 30, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcLayout(c.settings, c.picture, c.area), c.expected) << "case " << &c - cases;
}

TEST(Placement, CallbackDecides)
{
    int32_t lLeft = 7;
    const LayoutCallback halve = [](void* pContext, VantuSize picture, VantuSize area, VantuRect& destination) {
        // The destination arrives holding the area, hence the 3 that remains as y.
        destination = {*static_cast<int32_t*>(pContext), destination.y, picture.width / 2, area.height / 2};
    };
    EXPECT_EQ(CalcLayout({kCallback, kStretch, {}, halve, &lLeft}, {20, 10}, {0, 3, 100, 50}),
              (VantuRect{7, 3, 10, 25}));
}

TEST(Placement, AnchorsMeasureFromEitherSide)
{
    const VantuRect bound{0, 0, 640, 480};
    // Right and bottom are inclusive: 109 - 10 + 1 = 100.
    EXPECT_EQ(CalcAnchoredRect(bound, {nullptr, 0, 10, 10, 109, 59}), (VantuRect{10, 10, 100, 50}));
    // With all four edges measured from the far side, left is 639 - 10 = 629 and right is 639 -
    // 109 = 530. Those 100 pixels run leftwards, so the width is negative.
    EXPECT_EQ(CalcAnchoredRect(bound, {nullptr, 15, 10, 10, 109, 59}), (VantuRect{629, 469, -100, -50}));
    EXPECT_EQ(CalcAnchoredRect(bound, {nullptr, kPicRightFromRight | kPicBottomFromBottom, 0, 0, 0, 0}), bound);
    EXPECT_GT(CalcAnchoredRect(bound, {nullptr, 0, INT32_MIN, 0, INT32_MAX, 0}).width, 0);
}

TEST(Placement, CursorRectangleScalesSafely)
{
    const VantuRect cursor{100, 50, 32, 32};
    EXPECT_EQ(ScaleRectBySizeRatio({1920, 1080}, {960, 540}, cursor), (VantuRect{50, 25, 16, 16}));
    EXPECT_EQ(ScaleRectBySizeRatio({0, 1080}, {960, 540}, cursor), VantuRect{});
    EXPECT_EQ(ScaleRectBySizeRatio({1920, -1}, {960, 540}, cursor), VantuRect{});
    // The scaled values exceed 32 bits, and a wrapped width could come out negative.
    EXPECT_GT(ScaleRectBySizeRatio({1, 1}, {4096, 4096}, {INT32_MAX, 0, INT32_MAX, 1}).width, 0);
}

TEST(Orientation, RotatedFrameStaysInsideItsPartOfTheTexture)
{
    const Corners corners = CalcTexcoords({0, 0, 640, 360}, {1024, 512}, GetRotateMirrorXform(Rotation::k90, {}));
    // 0.625 and 0.703125 are exact in binary, so comparing floats for equality works here.
    const float u = 640.0f / 1024, v = 360.0f / 512;
    EXPECT_EQ(corners, (Corners{{{0, v}, {0, 0}, {u, v}, {u, 0}}}));
}

} // namespace
} // namespace vantu
