// Directional cubic upscaling in a tile.
#include "render/support/reference_filters.h"
#include "render/wall/wall_fixture.h"
#include "support/frames.h"
#include "support/manual_clock.h"

namespace vantu {
namespace {

class WallUpscaling : public SoundWallTest
{
protected:
    // The wall's colour, the tile's and the video.
    static constexpr size_t kPlainDraws = 3;

    void SetUp() override
    {
        m_direct3d.Before("Present", [this] {
            m_clock.Advance(m_ulPassMs);
            m_nDrawsAtPresent = m_direct3d.Calls("Draw");
            ++m_nPasses;
        });
        SoundWallTest::SetUp();
        m_pTile = AddTile(m_pWall, kWholeWindow);
    }

    ~WallUpscaling() override
    {
        m_pTile.Reset();
        Stop();
    }

    // The draws of the one pass that the change brings about.
    template <class Change>
    size_t DrawsAfter(Change change)
    {
        const size_t nDraws = m_nDrawsAtPresent;
        const size_t nPasses = m_nPasses;
        change();
        EXPECT_TRUE(Eventually([&] { return m_nPasses > nPasses; }));
        return m_nDrawsAtPresent - nDraws;
    }

    bool IsUpscaled(const VideoFormat& format, uint32_t ulFlags = kFrameCubicUpscale)
    {
        return DrawsAfter([&] { Send(m_pTile, MakeFrame(format), ulFlags); }) > kPlainDraws;
    }

    CManualClock m_clock; // So that slow software rendering does not trip the shader monitor.
    std::atomic<uint32_t> m_ulPassMs = 0;
    std::atomic<size_t> m_nPasses = 0;
    std::atomic<size_t> m_nDrawsAtPresent = 0;
    Tile m_pTile;
};

TEST_P(WallUpscaling, DoublesLumaAndKeepsToItsTileWhenItFillsIt)
{
    // The tile shows the middle half of the doubled picture, which leaves out the badge.
    const VantuRect place{48, 20, 96, 96};
    const Image noise = Image::GreyNoise({96, 48});
    m_pTile->MoveSubRenderer(&place);
    m_pTile->SetAspectRatio(kAspectFill);
    Send(m_pTile, MakeFrameOf(noise, vtI420), kFrameCubicUpscale);
    EXPECT_TRUE(Shows(Wall().Draw(place, DoubledByDcc(noise).Cropped({48, 0, 96, 96})), {.nChannel = 2}));
}

TEST_P(WallUpscaling, OddRegionIsNotDistorted)
{
    // It is doubled with the columns and rows that make it even. Sampling keeps less than half a texel away from
    // those, so only a picture without fine detail can be compared.
    const VantuRect region{3, 5, 48, 32};
    const VantuRect place{40, 30, 96, 64};
    const Image squares = Image({48, 32}, 0x303030).Fill({20, 10, 20, 16}, 0xC0C0C0).Fill({44, 28, 4, 4}, 0x808080);
    m_pTile->MoveSubRenderer(&place);
    Send(m_pTile,
         MakeFrameOf(Image({64, 48}, 0x303030).Fill({47, 33, 9, 9}, 0x808080).Draw(region, squares), vtYV12, region),
         kFrameCubicUpscale);
    EXPECT_TRUE(Shows(Wall().Draw(place, squares).Ignore({44, 35, 6, 5}), {.nEdge = 3}));
    EXPECT_TRUE(m_log.Has("rgnDst: 96x64, 1,1,1"));
}

TEST_P(WallUpscaling, ShowsTheBadge)
{
    // The badge ends in a white bar, here on rows 88 and 89.
    const VantuRect place{20, 20, 600, 500};
    Resize({640, 520});
    m_pTile->MoveSubRenderer(&place);
    Send(m_pTile, MakeFrameOf(Image({96, 64}, kBlue), vtI420), kFrameCubicUpscale);
    EXPECT_TRUE(Shows(Wall({640, 520}).Fill(place, kBlue).Ignore({50, 70, 24, 20}).Fill({50, 89, 24, 1}, 0xFFFFFF)));
}

TEST_P(WallUpscaling, IsForSmallEnlargedFramesThatAskForItUntilThirtyWereSlow)
{
    // From here on, each change makes exactly one pass.
    m_window.onPaint = nullptr;
    Paint(m_pTile, kMagenta);
    ASSERT_TRUE(Shows(Image(kWindowSize, kMagenta)));

    EXPECT_FALSE(IsUpscaled({vtI420, 96, 64}, 0));
    EXPECT_FALSE(IsUpscaled({vtNV12, 96, 64}));
    EXPECT_FALSE(IsUpscaled({vtI420, 192, 128}));
    EXPECT_TRUE(IsUpscaled({vtI420, 190, 128}));
    EXPECT_EQ(DrawsAfter([&] { m_pWall->Update(); }), kPlainDraws + 1) << "the badge, but not the three passes";

    const VantuRect huge{0, 0, 2000, 2000};
    DrawsAfter([&] { m_pTile->MoveSubRenderer(&huge); });
    EXPECT_FALSE(IsUpscaled({vtI420, 962, 540}));

    m_ulPassMs = 1000;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(IsUpscaled({vtI420, 16, 16})) << i;
    EXPECT_FALSE(IsUpscaled({vtI420, 16, 16}));
}

INSTANTIATE_TEST_SUITE_P(, WallUpscaling,
                         testing::Values(BackEnd::kDirect3D9, BackEnd::kDirect3D9Ex, BackEnd::kDirect3D11),
                         NameOfParam);

} // namespace
} // namespace vantu
