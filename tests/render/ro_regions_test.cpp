#include "render/object/ro_regions.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

std::vector<VantuRect> After(CRO_Regions& regions, std::vector<VantuRect> added)
{
    regions.Combine(added);
    const std::span<const VantuRect> rects = regions.GetRegions();
    return {rects.begin(), rects.end()};
}

TEST(Regions, GatherTheUnionInsideTheBound)
{
    using Rects = std::vector<VantuRect>;
    CRO_Regions regions;
    regions.SetBoundRect({0, 0, 14, 100});

    EXPECT_EQ(After(regions, {{50, 0, 5, 5}}), Rects{});
    EXPECT_EQ(After(regions, {{2, 2, 4, 4}}), (Rects{{2, 2, 4, 4}}));
    EXPECT_EQ(After(regions, {{0, 0, 10, 10}}), (Rects{{0, 0, 10, 10}}));
    EXPECT_EQ(After(regions, {{2, 2, 4, 4}}), (Rects{{0, 0, 10, 10}}));
    EXPECT_EQ(After(regions, {{5, 5, 10, 10}}), (Rects{{0, 0, 10, 5}, {0, 5, 14, 5}, {5, 10, 9, 5}}));
    EXPECT_EQ(After(regions, {{-5, -5, 30, 10}, {0, 10, 5, 5}}), (Rects{{0, 0, 14, 15}}));

    regions.SetBoundRect({0, 0, 14, 100});
    EXPECT_EQ(After(regions, {}).size(), 1U);
    regions.SetBoundRect({0, 0, 16, 100});
    EXPECT_EQ(After(regions, {}), Rects{});
}

} // namespace
} // namespace vantu
