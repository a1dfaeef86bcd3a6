// What reaches the screen, on each back end.
#include "render/model/render_context_win.h"
#include "render/wall/wall_fixture.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr VideoType kVideoTypes[] = {vtI420, vtYV12, vtYUY2, vtUYVY, vtBGR24, vtBGR24VFlip, vtBGRA, vtNV12};

using WallDrawing = SoundWallTest;

TEST_P(WallDrawing, EveryVideoTypeShowsTheSameColours)
{
    // 150 pixels of 24 bits need padding. Each picture differs from the one before.
    const VantuRect place{30, 24, 150, 96};
    const Tile pTile = AddTile(m_pWall, place);
    bool bFlip = false;
    for (const VideoType videotype : kVideoTypes) {
        const Image picture = Image::Bars({150, 96}).Mirrored(bFlip = !bFlip, false);
        Send(pTile, MakeFrameOf(picture, videotype));
        EXPECT_TRUE(Shows(Wall().Draw(place, picture), kFiltered)) << "type " << videotype;
    }
}

TEST_P(WallDrawing, OddValidRegionShowsEveryPixelOfItAndNoOther)
{
    const VantuRect region{3, 5, 101, 51};
    const VantuRect place{41, 33, 101, 51};
    const Tile pTile = AddTile(m_pWall, place);
    bool bFlip = false;
    for (const VideoType videotype : kVideoTypes) {
        const Image noise = Image::GreyNoise({110, 60}).Mirrored(bFlip = !bFlip, false);
        Send(pTile, MakeFrameOf(noise, videotype, region, 180));
        EXPECT_TRUE(Shows(Wall().Draw(place, noise.Cropped(region).Turned(180)))) << "type " << videotype;

        const VantuRect small{1, 1, 12, 8};
        Send(pTile, MakeFrameOf(Image({16, 12}, 0xFFFFFF).Fill(small, 0x404040), videotype, small, 90));
        EXPECT_TRUE(Shows(Wall().Fill(place, 0x404040))) << "enlarged, type " << videotype;
    }
}

TEST_P(WallDrawing, RotationsMirroringsAndAspectModesStayInsideTheTile)
{
    // By aspect mode: where 48 x 24 goes in the tile, upright and on its side.
    constexpr VantuRect kTile{60, 30, 96, 80};
    constexpr VantuRect kPlaces[3][2] = {
        {{0, 0, 96, 80}, {0, 0, 96, 80}}, {{0, 16, 96, 48}, {28, 0, 40, 80}}, {{-32, 0, 160, 80}, {0, -56, 96, 192}}};
    const Image picture = Image::Bars({48, 24});
    const Tile pTile = AddTile(m_pWall, kTile, 0x404040);

    for (const RenderAspectRatioMode mode : {kAspectStretch, kAspectFit, kAspectFill}) {
        for (const int nDegrees : {0, 90, 180, 270}) {
            Send(pTile, MakeFrameOf(picture, vtI420, {}, nDegrees));
            for (const int nMirror : {0, 1, 3, 2}) {
                pTile->SetAspectRatio(mode);
                pTile->SetMirroring(nMirror & 1, nMirror & 2);
                const Image tile = Image({kTile.width, kTile.height}, 0x404040)
                                       .Draw(kPlaces[mode][nDegrees % 180 != 0],
                                             picture.Turned(nDegrees).Mirrored(nMirror & 1, nMirror & 2));
                ASSERT_TRUE(Shows(Wall().Draw(kTile, tile), {.nEdge = 5})) << mode << " " << nDegrees << " " << nMirror;
            }
        }
    }
    EXPECT_TRUE(Shows(Wall().Ignore(kTile)));
}

TEST_P(WallDrawing, NestedTilesArePlacedClippedAndOrderedWhereverTheWallIs)
{
    Tile pParent = AddTile(m_pWall, {40, 20, 60, 50}, kRed);
    const Tile pChild = AddTile(pParent, {40, -10, 50, 30});
    const Tile pGrandchild = AddTile(pChild, {-5, 15, 15, 60}, kYellow);
    const Tile pLater = AddTile(m_pWall, {90, 35, 500, 20}, kCyan);
    Send(pChild, MakeFrameOf(Image({16, 16}, kGreen), vtBGRA));
    Image all = Wall().Fill({40, 20, 60, 50}, kRed).Fill({80, 20, 20, 20}, kGreen).Fill({80, 25, 10, 15}, kYellow);
    all.Fill({90, 35, 500, 20}, kCyan);
    const Image onlyLater = Wall().Fill({90, 35, 500, 20}, kCyan);
    EXPECT_TRUE(Shows(all));

    // What lies outside the area is not the wall's. The second area has the size of the first.
    VantuRect area{};
    const auto showsInArea = [&](const Image& wall) {
        const Image part = wall.Cropped({0, 0, area.width, area.height});
        return Shows(Image(kWindowSize, kAnyColor).Draw(area, part).Ignore({area.x, area.y, 36, 20}));
    };
    for (const VantuRect& next : {VantuRect{20, 10, 150, 90}, VantuRect{35, 30, 150, 90}}) {
        area = next;
        m_pWall->MoveRenderer(&area);
        EXPECT_TRUE(showsInArea(all));
    }

    pParent->ShowSubRenderer(false);
    EXPECT_TRUE(showsInArea(onlyLater));
    pParent->ShowSubRenderer(true);
    EXPECT_TRUE(showsInArea(all));
    pParent.Reset();
    EXPECT_TRUE(showsInArea(onlyLater));
    m_szExpectedError = "idWnd not found!"; // When the orphans are released.
}

TEST_P(WallDrawing, OverlaysAreAnchoredMirroredAndBlendedInIdOrder)
{
    const VantuRect place{10, 20, 170, 100};
    const Tile pTile = AddTile(m_pWall, place, 0x808080);
    const Image bars = Image::Bars({30, 20});
    const auto add = [&](uint32_t ulId, const CTestBitmap& bitmap, RenderPicDesc desc) {
        desc.bitMap = bitmap.Handle(); // Deleted as soon as this returns.
        EXPECT_EQ(pTile->AddForegroundPicture(ulId, &desc), kOk);
    };
    add(4, CTestBitmap(bars, 32, 128), {nullptr, 0, 99, 60, 70, 79, 255});
    add(3, CTestBitmap(bars), {nullptr, kPicHidden, 59, 79, 30, 60, 255});
    add(2, CTestBitmap(Image({4, 4}, kYellow)), {nullptr, 15, 39, 29, 10, 10, 64});
    add(1, CTestBitmap(bars, 32, 128), {nullptr, 0, 50, 20, 79, 39, 255});
    add(0, CTestBitmap(bars), {nullptr, 0, 30, 10, 59, 29, 255});

    const auto mirrored = [&] {
        return Wall()
            .Fill(place, 0x808080)
            .Draw({40, 80, 30, 20}, bars.Mirrored(true, true))
            .Draw({80, 80, 30, 20}, bars.Mirrored(false, true), 128);
    };
    EXPECT_TRUE(Shows(mirrored()
                          .Draw({40, 30, 30, 20}, bars)
                          .Draw({60, 40, 30, 20}, bars, 128)
                          .Draw({140, 90, 30, 20}, Image({1, 1}, kYellow), 64)));

    // Set keeps the pixels, Add replaces them, and unknown ids do nothing.
    const RenderPicDesc moved{nullptr, 0, 120, 5, 139, 14, 200};
    pTile->SetForegroundPicture(2, &moved);
    pTile->SetForegroundPicture(9, &moved);
    add(0, CTestBitmap(Image({2, 2}, kMagenta)), {nullptr, 0, 30, 10, 59, 29, 255});
    pTile->DelForegroundPicture(1);
    pTile->DelForegroundPicture(9);
    EXPECT_TRUE(
        Shows(mirrored().Fill({40, 30, 30, 20}, kMagenta).Draw({130, 25, 20, 10}, Image({1, 1}, kYellow), 200)));
}

TEST_P(WallDrawing, ColourBackgroundVideoAndForegroundAreStackedInThatOrder)
{
    const CTestBitmap green(Image({2, 2}, kGreen)), yellow(Image({2, 2}, kYellow));
    const RenderPicDesc column{green.Handle(), kPicBottomFromBottom, 50, 0, 69, 0, 255};
    const RenderPicDesc corner{yellow.Handle(), 0, 60, 30, 79, 49, 255};
    const VantuRect place{40, 20, 100, 100};
    const Tile pTile = AddTile(m_pWall, place, kRed);
    m_pWall->AddBackgroundPicture(1, &column);
    m_pWall->AddForegroundPicture(1, &corner);
    pTile->AddBackgroundPicture(1, &column);
    pTile->AddForegroundPicture(1, &corner);
    pTile->SetAspectRatio(kAspectFit);
    Send(pTile, MakeFrameOf(Image({40, 20}, kCyan), vtBGR24));

    const auto expected = [&](VantuRect video) {
        return Wall()
            .Fill({50, 0, 20, 128}, kGreen)
            .Fill(place, kRed)
            .Fill({90, 20, 20, 100}, kGreen)
            .Fill(video, kCyan)
            .Fill({100, 50, 20, 20}, kYellow);
    };
    EXPECT_TRUE(Shows(expected({40, 45, 100, 50})));
    pTile->ClearVideo();
    EXPECT_TRUE(Shows(expected({})));

    m_pWall->DelBackgroundPicture(1);
    pTile->ShowSubRenderer(false);
    EXPECT_TRUE(Shows(Wall().Fill({60, 30, 20, 20}, kYellow)));
}

INSTANTIATE_TEST_SUITE_P(, WallDrawing, testing::ValuesIn(kAllBackEnds), NameOfParam);

// The wall itself draws its colours as pictures.
TEST_F(WallTest, RenderContextFillsRectanglesOfTheWindowOnBlack)
{
    const VantuRect area{30, 20, 150, 100};
    const VantuRect rect{100, 60, 500, 30};
    for (const auto& [backEnd, rgb] : {std::pair{BackEnd::kGdi, kRed}, {BackEnd::kDirect3D9Ex, kGreen}}) {
        Choose(backEnd);
        RefPtr<IRenderContext> pContext;
        ASSERT_EQ(CRenderContextWin::CreateInstance(m_window.Handle(), area, pContext.Put()), kOk);
        pContext->RenderBegin();
        pContext->FillColor(rect, ColorOf(rgb));
        EXPECT_EQ(pContext->RenderEnd(), kOk);
        EXPECT_TRUE(Shows(Image(kWindowSize, kAnyColor).Fill({30, 40, 150, 80}, 0).Fill({100, 60, 80, 30}, rgb)));
    }
}

TEST_F(WallTest, GdiShowsItsLabelInTheCornerOfTheArea)
{
    const VantuRect area{50, 40, 100, 60};
    const VantuRect label{area.x, area.y, kGdiLabelArea.width, kGdiLabelArea.height};
    Start(BackEnd::kGdi, area);
    ASSERT_TRUE(Shows(Image(kWindowSize, kAnyColor).Fill(area, kWallColor).Ignore(label)));

    const std::vector<Rgb> pixels = m_window.Capture().Cropped(label).pixels;
    EXPECT_GT(std::ranges::count_if(pixels, [](Rgb color) { return color > 0x80 && color <= 0xFF; }), 20);
}

} // namespace
} // namespace vantu
