#include "core/os/system.h"
#include "core/os/windows/text.h"
#include "screen/screen_fixture.h"

#include <gdiplus.h>

namespace vantu {
namespace {

constexpr uint32_t kSharerId = 11;
constexpr uint32_t kViewerId = 22;

Image LoadPng(const std::string& strPath)
{
    ULONG_PTR token = 0;
    const Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    HBITMAP hBitmap = nullptr;
    Gdiplus::Bitmap(ToUtf16(strPath.c_str()).c_str()).GetHBITMAP(Gdiplus::Color(), &hBitmap);
    Gdiplus::GdiplusShutdown(token);
    return TakeImage(hBitmap);
}

class AnnotationTest : public ScreenTest
{
protected:
    // A pen's stroke follows the pointer, so no window may appear under it.
    AnnotationTest() { ParkMouse(); }

    IASAnnoter& Sharer() { return Capturer<IASAnnoter>(); }
    IASAnnoter& Viewer() { return View<IASAnnoter>(); }

    // Rectangles without an outline, whose pixels are easy to foretell.
    static void ChooseBlocks(IASAnnoter& annoter, Rgb colour)
    {
        const ASAnnoToolData data{};
        const ASAnnoToolFormat fmt{.fillFormat = {1}};
        annoter.Anno_SetToolFormat(kAnnoToolRectangle, &data, &fmt);
        annoter.Anno_SetTool(kAnnoToolRectangle);
        annoter.Anno_SetColor(kAnnoColorFill, colour >> 16, colour >> 8 & 0xFF, colour & 0xFF, UINT8_MAX);
    }

    static void CarryOne(CHost& from, IASAnnoter& to)
    {
        ASSERT_TRUE(PumpUntil([&] { return from.data.Count() > 0; }));
        for (const std::string& strData : from.data.Take())
            EXPECT_EQ(to.Anno_InputAnnoData(strData.data(), static_cast<uint32_t>(strData.size())), kOk);
    }

    HWND OpenWhiteboard(const VantuRect& rcFrame)
    {
        EXPECT_EQ(Sharer().Anno_NewWhiteboard(kSharerId, "Sam", 3, 0, &m_sharer), kOk);
        EXPECT_EQ(Sharer().Anno_SetWBWindowFrame(&rcFrame), kOk);
        EXPECT_TRUE(Becomes([&] { return CaptureScreen(rcFrame); }, Image({rcFrame.width, rcFrame.height}, kWhite)));
        return static_cast<HWND>(ULongToHandle(std::stoul(m_sharer.ValueOf("anno 2"))));
    }

    Image SavedSnapshot()
    {
        const std::string strPath = TemporaryFolder() + "whiteboard é.png";
        EXPECT_EQ(Sharer().Anno_SaveSnapshotToPath(strPath.c_str(), static_cast<uint32_t>(strPath.size())), kOk);
        return LoadPng(strPath);
    }

    void WaitForStrokes(size_t nStrokes) { EXPECT_TRUE(m_sharer.WaitFor("anno 6 11 " + std::to_string(nStrokes))); }
};

TEST_F(AnnotationTest, StrokesAppearAtTheSameLogicalPlaceOnBothSides)
{
    const Image page({480, 240}, kYellow);
    CPaintedWindow shared({40, 30}, page);
    VantuRect rcShared{40, 30, 480, 240};
    const auto sharerShows = [&](const Image& image) {
        return Becomes([&] { return CaptureScreen(rcShared); }, image, {4, 2});
    };
    const auto fitted = [](const Image& image) { return Image({240, 160}, kBlack).Draw({0, 20, 240, 120}, image); };
    ShareWindow(shared);
    View().SetPresentMode(kPresentFit, kPresentFit);
    ShowInView(page);
    ASSERT_EQ(Sharer().Anno_Start(kSharerId, kSharerId, "Sam", 3, 0, &m_sharer), kOk);
    ASSERT_EQ(Viewer().Anno_Start(kViewerId, kSharerId, "Vi", 2, 0, &m_viewer), kOk);

    ChooseBlocks(Viewer(), kRed);
    DragMouse(ViewWindow(), {100, 60}, {150, 100});
    CarryOne(m_viewer, Sharer());
    const Image viewers = Image(page).Fill({200, 80, 100, 80}, kRed);
    EXPECT_TRUE(sharerShows(viewers));
    EXPECT_TRUE(ViewShows(fitted(viewers)));

    ChooseBlocks(Sharer(), kBlue);
    DragMouse(shared.Handle(), {400, 200}, {340, 100});
    CarryOne(m_sharer, Viewer());
    const Image both = Image(viewers).Fill({340, 100, 60, 100}, kBlue);
    EXPECT_TRUE(ViewShows(fitted(both)));
    EXPECT_EQ(shared.input, Strings()) << "the drag was not the window's";

    // The strokes follow a scrolled view and a moved window.
    View().SetPresentMode(kPresentOriginalSize, kPresentOriginalSize);
    View().SetViewportOrg(180, 60);
    View().UpdateView();
    EXPECT_TRUE(ViewShows(both.Cropped({180, 60, 240, 160})));
    shared.MoveTo({rcShared.x = 70, rcShared.y = 400});
    EXPECT_TRUE(sharerShows(both));

    Viewer().Anno_Undo();
    CarryOne(m_viewer, Sharer());
    EXPECT_TRUE(sharerShows(Image(page).Fill({340, 100, 60, 100}, kBlue)));
    Viewer().Anno_Redo();
    CarryOne(m_viewer, Sharer());
    Viewer().Anno_ClearById(kSharerId);
    Viewer().Anno_Stop();
    EXPECT_EQ(m_viewer.data.Count(), 1U) << "stopping loses nothing";
    CarryOne(m_viewer, Sharer());
    EXPECT_TRUE(sharerShows(viewers));
    EXPECT_TRUE(ViewShows(page.Cropped({180, 60, 240, 160})));

    Sharer().Anno_SetTool(kAnnoToolNone);
    Click(shared.Handle(), {5, 6});
    EXPECT_EQ(shared.input, (Strings{"down1 5,6", "up1"}));
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(AnnotationTest, TheWhiteboardCanBeSharedAndSaved)
{
    const HWND hBoard = OpenWhiteboard({100, 80, 200, 120});
    Sharer().Anno_SetCanvasColor(0x20, 0xC0, 0x40, UINT8_MAX);
    ChooseBlocks(Sharer(), kRed);
    DragMouse(hBoard, {20, 30}, {120, 90});
    WaitForStrokes(1);

    const Image expected = Image({200, 120}, kGreen).Fill({20, 30, 100, 60}, kRed);
    EXPECT_EQ(Difference(SavedSnapshot(), expected, {0, 2}), "");
    ConnectView();
    Share({.st = kShareWindow, .window = hBoard});
    EXPECT_TRUE(Becomes([&] { return Snapshot(); }, expected, {0, 2}));

    EXPECT_EQ(Sharer().Anno_SaveSnapshotToPath("Q:\\nowhere\\x.png", 16), kFailed);
    EXPECT_EQ(Sharer().Anno_CloseWhiteboard(), kOk);
    EXPECT_FALSE(IsWindow(hBoard));
    EXPECT_TRUE(m_sharer.WaitFor("anno 3 11 0"));
}

TEST_F(AnnotationTest, EveryToolLeavesItsMark)
{
    struct Case
    {
        uint32_t ulTool;
        VantuPoint inked, blank; // Within the tool's cell, after a drag from (10, 10) to (90, 50).
    };
    const Case cases[] = {{kAnnoToolPen, {50, 30}, {50, 37}},       {kAnnoToolHighlighter, {50, 36}, {50, 45}},
                          {kAnnoToolLine, {50, 30}, {83, 52}},      {kAnnoToolArrow, {85, 52}, {15, 17}},
                          {kAnnoToolRectangle, {90, 12}, {50, 30}}, {kAnnoToolEllipse, {50, 10}, {90, 12}},
                          {kAnnoToolPointer, {90, 50}, {10, 10}}};
    const HWND hBoard = OpenWhiteboard({100, 80, 200, 540});
    int32_t y = 0;
    for (const Case& c : cases) {
        Sharer().Anno_SetTool(c.ulTool);
        DragMouse(hBoard, {10, y + 10}, {90, y + 50});
        EXPECT_TRUE(PumpUntil([&] { return SavedSnapshot().At(c.inked.x, y + c.inked.y) != kWhite; })) << c.ulTool;
        WaitForStrokes(y / 60 + 1);
        EXPECT_EQ(SavedSnapshot().At(c.blank.x, y + c.blank.y), kWhite) << c.ulTool;
        y += 60;
    }

    const auto inkIn = [&](const VantuRect& rect) {
        const Image part = SavedSnapshot().Cropped(rect);
        return std::ranges::count_if(part.pixels, [](Rgb pixel) { return pixel != kWhite; });
    };
    const ASAnnoToolData data{};
    const ASAnnoToolFormat dashed{.lineFormat = {1, {1, 0, 2, 4, {0, 0, 0, UINT8_MAX}}}};
    Sharer().Anno_SetToolFormat(kAnnoToolLine + 9, &data, &dashed);
    Sharer().Anno_SetTool(kAnnoToolLine + 9);
    m_sharer.events.Take();
    DragMouse(hBoard, {10, 440}, {170, 440});
    WaitForStrokes(7);
    EXPECT_NEAR(inkIn({10, 440, 160, 1}), 120, 15) << "three parts dash, one part gap";

    Sharer().Anno_SetTool(kAnnoToolText);
    Click(hBoard, {10, 480});
    ASSERT_TRUE(PumpUntil([&] {
        uint32_t ulState = 0;
        Sharer().Anno_GetToolState(kAnnoToolText, &ulState);
        return ulState == kAnnoToolDrawing && GetForegroundWindow() == hBoard;
    }));
    for (const WORD wKey : {WORD{'W'}, WORD{'W'}, WORD{VK_RETURN}})
        PressKey(wKey);
    WaitForStrokes(8);
    EXPECT_GT(inkIn({10, 480, 50, 30}), 40);
    if (const char* szFolder = getenv("VANTU_SCREENSHOTS"))
        SavedSnapshot().SaveAsBmp(szFolder + std::string("/tools.bmp"));

    Sharer().Anno_SetTool(kAnnoToolEraser);
    Click(hBoard, {15, 490});
    EXPECT_TRUE(PumpUntil([&] { return inkIn({10, 480, 50, 30}) == 0; }));
}

TEST_F(AnnotationTest, TextCanBeTypedOnAView)
{
    ShowInView(Image({240, 160}, kWhite));
    ASSERT_EQ(Viewer().Anno_Start(kViewerId, kSharerId, nullptr, 0, 0, &m_viewer), kOk);
    Viewer().Anno_SetTool(kAnnoToolText);
    m_parent->Activate();
    Click(ViewWindow(), {100, 60});
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() && GetForegroundWindow() != m_parent->Handle(); }));
    PressKey('Q');
    PressKey(VK_RETURN);
    ASSERT_TRUE(m_viewer.WaitFor("anno 6 22 1"));
    EXPECT_NE(m_viewer.data.All().at(0).find('q'), std::string::npos);
}

TEST_F(AnnotationTest, SettingsComeBackAsTheyWereGiven)
{
    for (IASAnnoter* pAnnoter : {&Sharer(), &Viewer()}) {
        EXPECT_EQ(pAnnoter->Anno_Undo(), kFailed);
        ASSERT_EQ(pAnnoter->Anno_Start(kSharerId, kSharerId, "Sam", 3, 0, nullptr), kOk);

        const auto formatOf = [](uint32_t n) {
            const auto byte = static_cast<uint8_t>(n * 8);
            return ASAnnoToolFormat{{n % 2, {n % 6, n % 3, n / 3 % 3, n, {byte, 1, 2, byte}}},
                                    {n / 2 % 2, {3, byte, 4, 5}},
                                    {1, {"Courier", byte, {6, 7, byte, 8}, {}, n % 2 * kAnnoWeightBold, byte}}};
        };
        for (uint32_t ulTool = 0; ulTool <= kAnnoToolLast; ++ulTool) {
            const ASAnnoToolData data{{1, 2, 3, ulTool}};
            const ASAnnoToolFormat fmt = formatOf(ulTool);
            EXPECT_EQ(pAnnoter->Anno_SetToolFormat(ulTool, &data, &fmt), kOk);
        }
        pAnnoter->Anno_Stop();
        ASSERT_EQ(pAnnoter->Anno_Start(kSharerId, kSharerId, "Sam", 3, 0, nullptr), kOk) << "with the same object";

        for (uint32_t ulTool = 0; ulTool <= kAnnoToolLast; ++ulTool) {
            ASAnnoToolData data{};
            ASAnnoToolFormat fmt{};
            const ASAnnoToolFormat expected = formatOf(ulTool);
            uint32_t ulSelected = 0, ulState = 0, ulOtherState = 0;
            pAnnoter->Anno_GetToolFormat(ulTool, &data, &fmt);
            pAnnoter->Anno_SetTool(ulTool);
            pAnnoter->Anno_GetTool(&ulSelected);
            pAnnoter->Anno_GetToolState(ulTool, &ulState);
            pAnnoter->Anno_GetToolState((ulTool + 1) % 31, &ulOtherState);
            EXPECT_EQ(std::memcmp(&fmt, &expected, sizeof(fmt)), 0) << ulTool;
            EXPECT_EQ((std::vector{data.values[3], ulSelected, ulState, ulOtherState}),
                      (std::vector<uint32_t>{ulTool, ulTool, kAnnoToolSelected, kAnnoToolAvailable}));
        }

        VantuColor color{};
        pAnnoter->Anno_GetColor(kAnnoColorFont, &color.red, &color.green, &color.blue, &color.alpha);
        EXPECT_EQ(color, (VantuColor{6, 7, 240, 8}));
        pAnnoter->Anno_SetCanvasColor(1, 2, 3, 77);
        pAnnoter->Anno_GetCanvasColor(nullptr, &color.green, nullptr, &color.alpha);
        EXPECT_EQ(color, (VantuColor{6, 2, 240, 77}));

        uint32_t ulValue = 9;
        EXPECT_EQ(pAnnoter->Anno_SetColor(3, 0, 0, 0, 0), kInvalidArgument);
        EXPECT_EQ(pAnnoter->Anno_InputAnnoData("rubbish", 7), kFailed);
        pAnnoter->Anno_SetTool(31);
        pAnnoter->Anno_GetTool(&ulValue);
        EXPECT_EQ(ulValue, kAnnoToolNone);
        pAnnoter->Anno_GetVersion(&ulValue);
        EXPECT_EQ(ulValue, 1U);
    }
    EXPECT_EQ(Viewer().Anno_NewWhiteboard(1, "", 0, 0, nullptr), kOk);
    EXPECT_FALSE(FindWindowW(nullptr, L"Whiteboard"));
    for (const char* szTrace :
         {"CASCapturer::Anno_Undo() NULL == m_pruxanno.", "CASAnnoter::Anno_Undo() NULL == _asAnnoter.",
          "CASAnnoter::Anno_InputAnnoData() _asAnnoter->draw failed! ruxret = -1.",
          "CASCapturer::ToolTypeVantuToAs() invalid argument. type = 31."})
        EXPECT_TRUE(m_log.Has(szTrace)) << szTrace;
}

TEST_F(AnnotationTest, TouchCanBeSwitchedOffAndOldPeersAreSentNothing)
{
    const HWND hBoard = OpenWhiteboard({100, 80, 200, 120});
    Sharer().Anno_SetRemoteComposerVersion(0);
    Sharer().Anno_SetDisableAnnoTouch(true);
    ChooseBlocks(Sharer(), kRed);

    constexpr ULONG_PTR kFromTouch = 0xFF515780;
    MoveMouse(hBoard, {10, 10});
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, kFromTouch);
    MoveMouse(hBoard, {50, 50});
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, kFromTouch);
    DragMouse(hBoard, {100, 60}, {150, 100});
    WaitForStrokes(1);
    EXPECT_EQ(Difference(SavedSnapshot(), Image({200, 120}, kWhite).Fill({100, 60, 50, 40}, kRed), {0, 2}), "");
    EXPECT_EQ(m_sharer.data.Count(), 0U);
}

} // namespace
} // namespace vantu
