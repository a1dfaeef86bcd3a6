/*
 * Feeds CChangeFinder pictures that differ from the one before in known bytes, and compares the
 * rectangles it returns with 16 by 16 tiles worked out by hand. Both tests first hand over a whole
 * picture, against which the next Update is measured.
 */
#include "ruxshare/capture/change_finder.h"

#include "screen/sharing_collector.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantu::rux {
namespace {

using Rects = std::vector<VantuRect>;

TEST(ChangeFinder, FindsEverySingleByteAndKeepsItsCopyTrue)
{
    for (const rux_pixel_format pixels : {pf_argb32, pf_i420}) {
        const PictureFormat format{pixels, {38, 18}, {0, 0, 38, 18}};
        std::vector<uint8_t> data(format.Bytes());
        CChangeFinder finder;
        ASSERT_EQ(finder.Update({format, data.data()}), Rects{format.rcValid});

        for (size_t i = 0; i < data.size(); ++i) {
            const bool bChroma = pixels == pf_i420 && i >= format.OffsetU();
            // The modulo folds the V plane onto U. A chroma sample covers two pixels each way: U
            // sample 18 lies at x = 36, so its tile is {32, 0, 6, 16}.
            const size_t sample = pixels == pf_argb32 ? i / 4 : bChroma ? (i - format.OffsetU()) % (19 * 9) : i;
            const auto x = static_cast<int32_t>(bChroma ? sample % 19 * 2 : sample % 38) / 16 * 16;
            const auto y = static_cast<int32_t>(bChroma ? sample / 19 * 2 : sample / 38) / 16 * 16;
            ++data[i];
            ASSERT_EQ(finder.Update({format, data.data()}), (Rects{{x, y, std::min(16, 38 - x), std::min(16, 18 - y)}}))
                << i;
        }
        EXPECT_EQ(finder.Update({format, data.data()}), Rects());
        EXPECT_EQ(std::memcmp(finder.Last().pData, data.data(), data.size()), 0);
    }
}

TEST(ChangeFinder, JoinsTilesAndCountsFromTheValidRectangle)
{
    const PictureFormat format{pf_i420, {128, 64}, {20, 4, 100, 60}};
    std::vector<uint8_t> data(format.Bytes());
    CChangeFinder finder;
    finder.Update({format, data.data()});

    for (const VantuPoint point : {VantuPoint{40, 20}, {50, 20}, {40, 40}, {50, 40}, {127, 0}, {2, 60}})
        data[point.y * 128 + point.x] = 1;
    // Tiles follow the picture's grid but are cut to the valid rectangle and counted from its
    // corner: the tile at x = 112 becomes 92, 8 wide. The tile of {2, 60} ends before x = 20 and
    // is not reported.
    EXPECT_EQ(finder.Update({format, data.data()}), (Rects{{92, 0, 8, 12}, {12, 12, 32, 32}}));
}

} // namespace
} // namespace vantu::rux
