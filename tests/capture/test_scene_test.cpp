/*
 * Checks that a scene's mark can be read back from scaled, cropped and full-width views of the
 * luma, and that flat pictures yield none.
 */
#include "test_scene/test_scene.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

TEST(TestScene, ItsMarkSurvivesScalingAndCroppingAndIsFoundNowhereElse)
{
    const SceneMark mark{2, 54321};
    ScenePicture large(640, 360);
    DrawScene(mark, large);
    // Takes every fourth pixel of every fourth row, starting at (2, 2), which shrinks 640 by 360
    // to 160 by 90 without copying.
    const LumaView quarter{large.Y() + 2 * 640 + 2, 4 * 640, 160, 90, 4};
    EXPECT_EQ(ReadSceneMark(quarter), mark);
    EXPECT_EQ(ReadSceneMark({large.Y() + 80, 640, 480, 360}), mark);

    ScenePicture small(160, 90);
    DrawScene(mark, small);
    const double same = LumaPsnr(quarter, small);
    DrawScene({2, 54331}, small);
    // Another picture number has to cost more than 3 in the score, or the comparison could not
    // tell neighbouring pictures apart.
    EXPECT_GT(same, LumaPsnr(quarter, small) + 3);

    for (const int nFill : {0, 128, 255}) {
        std::fill(small.data.begin(), small.data.end(), nFill);
        EXPECT_FALSE(ReadSceneMark({small.Y(), 160, 160, 90})) << nFill;
    }
}

} // namespace
} // namespace vantu
