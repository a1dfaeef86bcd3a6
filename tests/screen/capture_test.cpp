#include "core/os/windows/module.h"
#include "screen/screen_fixture.h"

namespace vantu {
namespace {

constexpr Rgb kGrey = 0x808080;

// A second process with a window.
class COtherApplication
{
public:
    static constexpr VantuRect kWindow{300, 20, 100, 100};

    COtherApplication()
    {
        STARTUPINFOW startup{sizeof(startup)};
        EXPECT_TRUE(CreateProcessW((ModuleFolderW() + L"other_application.exe").c_str(), nullptr, nullptr, nullptr,
                                   FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup, &m_process));
        EXPECT_TRUE(Becomes([] { return CaptureScreen(kWindow); }, Image({100, 100}, kGrey)));
    }

    ~COtherApplication()
    {
        TerminateProcess(m_process.hProcess, 0);
        WaitForSingleObject(m_process.hProcess, INFINITE);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }

    uint32_t Id() const { return m_process.dwProcessId; }

private:
    PROCESS_INFORMATION m_process{};
};

class CaptureTest : public ScreenTest
{
protected:
    CaptureTest() { Capturer().ConnectInput(m_pCollector.Get()); }

    // The valid part of the newest frame, or a part of that.
    testing::AssertionResult Captures(const Image& expected, std::optional<VantuPoint> at = std::nullopt)
    {
        const auto newest = [&] {
            const auto [frame, bytes] = m_pCollector->Newest();
            const auto valid = std::bit_cast<VantuRect>(frame.rgnValid);
            const VantuRect part = at ? VantuRect{at->x, at->y, expected.width, expected.height} : valid;
            if (frame.format.astype != atBGR32 || part.x + part.width > valid.width ||
                part.y + part.height > valid.height)
                return Image();
            Image image({part.width, part.height}, 0);
            const auto* pPixels = reinterpret_cast<const Rgb*>(bytes.data());
            for (int i = 0; i < part.width * part.height; ++i)
                image.pixels[i] =
                    pPixels[(part.y + i / part.width) * frame.format.ulWidth + part.x + i % part.width] & kWhite;
            return image;
        };
        return Becomes(newest, expected);
    }

    // Frames that were all delivered after the call.
    std::vector<CSharingCollector::Frame> NextFrames(size_t nFrames)
    {
        m_pCollector->frames.Take();
        EXPECT_TRUE(PumpUntil([&] { return m_pCollector->frames.Count() > nFrames; }));
        std::vector<CSharingCollector::Frame> frames = m_pCollector->frames.Take();
        return {frames.end() - std::min(nFrames, frames.size()), frames.end()};
    }

    // The changed regions of the first frame with any that follows the action.
    std::vector<ASRgn> ChangesAfter(const std::function<void()>& action)
    {
        NextFrames(1);
        action();
        std::vector<ASRgn> changed;
        EXPECT_TRUE(PumpUntil([&] {
            for (const auto& frame : m_pCollector->frames.Take())
                changed = changed.empty() ? frame.changed : changed;
            return !changed.empty();
        }));
        return changed;
    }

    const RefPtr<CSharingCollector> m_pCollector = MakeComponent<CSharingCollector>();
    const Image m_picture = Image::GreyNoise({161, 121});
    CPaintedWindow m_window{{40, 30}, m_picture};
    const std::vector<ASRgn> m_whole{{0, 0, 161, 121}};
};

TEST_F(CaptureTest, FollowsAWindowThroughMovesAndResizesToItsEnd)
{
    auto pWindow = std::make_unique<CPaintedWindow>(VantuPoint{250, 200}, m_picture);
    ShareWindow(*pWindow);
    EXPECT_TRUE(Captures(m_picture));
    const CSharingCollector::Frame first = m_pCollector->frames.All().at(0);
    EXPECT_EQ(first.format, (ASFormat{atBGR32, 162, 122}));
    EXPECT_EQ(first.logicalSize, (ASSize{161, 121}));
    EXPECT_EQ(first.changed, m_whole);
    EXPECT_TRUE(m_sharer.WaitFor("size 161 121"));
    EXPECT_EQ(m_sharer.events.All(), (Strings{"init 1", "state 1", "device 250 200 161 121 1920", "size 161 121"}));

    pWindow->MoveTo({-20, 300});
    pWindow->Show(Image::Bars({90, 60}));
    EXPECT_TRUE(Captures(Image::Bars({90, 60}).Fill({0, 0, 20, 60}, kBlack)));
    EXPECT_TRUE(m_sharer.WaitFor("device -20 300 90 60 1920"));
    EXPECT_TRUE(m_sharer.WaitFor("raised " + std::to_string(kSourceOffScreen)));

    ShowWindow(pWindow->Handle(), SW_HIDE);
    EXPECT_TRUE(m_sharer.WaitFor("raised " + std::to_string(kSourceHidden)));
    pWindow.reset();
    EXPECT_TRUE(m_sharer.WaitFor("gone"));
    EXPECT_EQ(Capturer().Stop(), kOk);
    EXPECT_TRUE(m_sharer.WaitFor("state 0"));
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(CaptureTest, ReportsOnlyWhatChanged)
{
    ShareWindow(m_window);
    ASSERT_TRUE(Captures(m_picture));
    const auto still = NextFrames(3);
    for (const auto& frame : still) {
        EXPECT_EQ(frame.ulId, still[0].ulId);
        EXPECT_EQ(frame.changed.size(), 0U);
    }

    const Image repainted = Image(m_picture).Fill({50, 20, 8, 8}, kRed);
    EXPECT_EQ(ChangesAfter([&] { m_window.Show(repainted); }), (std::vector<ASRgn>{{48, 16, 16, 16}}));
    EXPECT_EQ(NextFrames(1)[0].ulId, still[0].ulId + 1);
    EXPECT_TRUE(Captures(repainted));

    const ASRgn refresh{150, 3, 50, 4};
    EXPECT_EQ(ChangesAfter([&] { Capturer<IASCapturer_Misc>().SetRefreshRect(&refresh); }),
              (std::vector<ASRgn>{{150, 3, 11, 4}}));
}

TEST_F(CaptureTest, ACoveringWindowIsBlanked)
{
    ShareWindow(m_window);
    {
        const CPaintedWindow cover({140, 100}, Image({100, 100}, kRed));
        EXPECT_TRUE(Captures(Image(m_picture).Fill({100, 70, 100, 100}, kBlack)));
        EXPECT_TRUE(m_sharer.WaitFor("raised " + std::to_string(kSourceCovered)));
    }
    EXPECT_TRUE(Captures(m_picture));
    EXPECT_TRUE(m_sharer.WaitFor("cleared " + std::to_string(kSourceCovered)));
}

TEST_F(CaptureTest, SwitchesBetweenAMonitorAndARectangle)
{
    MONITORINFOEXA monitor{{sizeof(monitor)}};
    GetMonitorInfoA(MonitorFromPoint({}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    Share({.st = kShareDevice, .device = monitor.szDevice});
    EXPECT_TRUE(Captures(m_picture, VantuPoint{40, 30}));
    EXPECT_EQ(NextFrames(1)[0].format, (ASFormat{atBGR32, 1920, 1080}));

    Share({.st = kShareFrame, .rgnFrame = {50, 40, 30, 20}});
    EXPECT_TRUE(Captures(m_picture.Cropped({10, 10, 30, 20})));

    for (const ASShareInfo& bad : {ASShareInfo{.st = kShareDevice, .device = "\\\\.\\DISPLAY99"},
                                   {.st = kShareWindow},
                                   {.st = kShareFrame, .rgnFrame = {1920, 0, 10, 10}},
                                   {.st = kShareProcess}})
        EXPECT_EQ(Capturer().Share(&bad), kFailed) << bad.st;
    EXPECT_EQ(NextFrames(1)[0].logicalSize, (ASSize{30, 20}));

    Share({.st = kShareFrame, .rgnFrame = {1900, 1000, 500, 500}});
    EXPECT_EQ(NextFrames(1)[0].logicalSize, (ASSize{20, 80}));
}

TEST_F(CaptureTest, AProcessShowsItsOwnWindowsOrOnlyTheActiveOne)
{
    std::optional<COtherApplication> other(std::in_place);
    const CPaintedWindow second({220, 30}, Image({60, 60}, kGreen));
    Image expected({420, 160}, kBlack);
    expected.Draw({40, 30, 161, 121}, m_picture);
    Share({.st = kShareProcess, .proc = {GetCurrentProcessId(), false}});
    EXPECT_TRUE(Captures(Image(expected).Fill({220, 30, 60, 60}, kGreen), VantuPoint{}));

    m_window.Activate();
    Capturer().Resume(true);
    EXPECT_TRUE(Captures(expected, VantuPoint{}));

    Share({.st = kShareProcess, .proc = {other->Id(), false}});
    EXPECT_TRUE(Captures(Image({420, 160}, kBlack).Fill(COtherApplication::kWindow, kGrey), VantuPoint{}));
    other.reset();
    EXPECT_TRUE(m_sharer.WaitFor("gone"));
}

TEST_F(CaptureTest, FilteredWindowsAndProcessesAreBlanked)
{
    const COtherApplication other;
    const CPaintedWindow front({60, 40}, Image({20, 20}, kGreen));
    Image expected({360, 60}, kAnyColor);
    expected.Fill({0, 0, 161, 60}, kBlack).Fill({20, 10, 20, 20}, kGreen).Fill({260, 0, 100, 60}, kBlack);

    Capturer().SetFilterObject(kFilterAdd, kFilterWindow, m_window.Handle());
    Capturer().SetFilterObject(kFilterAdd, kFilterProcess, reinterpret_cast<void*>(uintptr_t{other.Id()}));
    Capturer().EnableFilter(true);
    Share({.st = kShareFrame, .rgnFrame = {40, 30, 360, 60}});
    EXPECT_TRUE(Captures(expected));

    Capturer().SetFilterObject(kFilterRemove, kFilterWindow, m_window.Handle());
    EXPECT_TRUE(Captures(expected.Draw({0, 0, 161, 121}, m_picture).Fill({20, 10, 20, 20}, kGreen)));
    Capturer().EnableFilter(false);
    EXPECT_TRUE(Captures(expected.Fill({260, 0, 100, 60}, kGrey)));
}

TEST_F(CaptureTest, PausingFreezesThePicture)
{
    ShareWindow(m_window);
    ASSERT_TRUE(Captures(m_picture));
    Capturer().Pause();
    const Image secret({161, 121}, kRed);
    m_window.Show(secret);
    ASSERT_TRUE(Becomes([] { return CaptureScreen({40, 30, 161, 121}); }, secret));
    NextFrames(2);
    EXPECT_TRUE(Captures(m_picture));
    EXPECT_TRUE(m_sharer.WaitFor("paused 1"));

    m_window.Show(m_picture);
    EXPECT_EQ(ChangesAfter([&] { Capturer().Resume(false); }), m_whole);
    EXPECT_TRUE(m_sharer.WaitFor("paused 0"));
}

TEST_F(CaptureTest, NothingIsDeliveredWhileHeldBack)
{
    const ASShareInfo info{.st = kShareWindow, .window = m_window.Handle()};
    Capturer().Share(&info);
    ASSERT_EQ(Capturer().Start(1, kFrameRate, true), kOk);
    Capturer().PauseSupply();
    Capturer().Resume(false);
    EXPECT_TRUE(m_sharer.WaitFor("size 161 121")) << "the source is watched all the same";

    Capturer().Suspend(true);
    Capturer().ResumeSupply();
    Capturer().Pause();
    EXPECT_TRUE(m_sharer.WaitFor("paused 1"));
    EXPECT_EQ(m_pCollector->frames.Count() + m_pCollector->cursors.Count(), 0U);

    Capturer().Resume(false);
    Capturer().Suspend(false);
    EXPECT_TRUE(Captures(m_picture));
}

TEST_F(CaptureTest, FramesComeNoFasterThanTheRate)
{
    ShareWindow(m_window);
    EXPECT_EQ(Capturer().SetFrameRate(0), kFailed);
    EXPECT_EQ(Capturer().SetFrameRate(5), kOk);
    NextFrames(1);
    // A late frame may be followed by one on time, so count from before the first.
    const uint32_t ulStart = SystemNowMs();
    NextFrames(4);
    EXPECT_GE(SystemNowMs() - ulStart, 3 * 200U - 20);
}

TEST_F(CaptureTest, VideoCaptureGivesWholeI420FramesAndTheBorderStaysOutside)
{
    const Image bars = Image::Bars({120, 80});
    m_window.Show(bars);
    Capturer().DisconnectInput();
    ConnectView();
    EXPECT_EQ(Capturer<IASCapturerWin>().DisableAero(true), kOk);
    Capturer().SetVideoCapture(true);
    Capturer().EnableBorder(true);
    ShareWindow(m_window);
    EXPECT_TRUE(Becomes([&] { return Snapshot(); }, bars, {4, 2}));
    EXPECT_TRUE(Becomes(
        [] {
            return CaptureScreen({36, 26, 128, 88});
        },
        Image({128, 88}, 0x00C850).Draw({4, 4, 120, 80}, bars)));

    Capturer().DisconnectInput();
    Capturer().ConnectInput(m_pCollector.Get());
    EXPECT_EQ(ChangesAfter([&] {
                  m_window.Show(Image(bars).Fill({0, 0, 2, 2}, kWhite));
              }),
              (std::vector<ASRgn>{{0, 0, 120, 80}}));
    EXPECT_EQ(NextFrames(1)[0].format.astype, atI420);
}

TEST_F(CaptureTest, TheCursorComesWithItsShapeAndItsPlace)
{
    ShareWindow(m_window);
    const auto waitFor = [&](const std::function<bool(const CSharingCollector::Cursor&)>& condition) {
        return PumpUntil(
            [&] { return m_pCollector->cursors.Count() > 0 && condition(m_pCollector->cursors.All().back()); });
    };

    // Sixteen by two: black, white, transparent and inverting pixels.
    const uint8_t andBits[] = {0x00, 0xFF, 0xFF, 0x00};
    const uint8_t xorBits[] = {0x0F, 0x0F, 0x00, 0x00};
    const HCURSOR hMono = CreateCursor(nullptr, 3, 1, 16, 2, andBits, xorBits);
    SetClassLongPtrW(m_window.Handle(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(hMono));
    MoveMouse(m_window.Handle(), {12, 34});
    ASSERT_TRUE(waitFor([](const auto& cursor) {
        return cursor.position == ASPoint{12, 34} && cursor.info.nHeight == 2;
    }));
    const CSharingCollector::Cursor mono = m_pCollector->cursors.All().back();
    EXPECT_EQ((std::vector<int>{mono.info.nHotSpotX, mono.info.nHotSpotY, mono.info.nWidth, mono.info.ucBitsPixel}),
              (std::vector{3, 1, 32, 1}));
    EXPECT_EQ(mono.mask, (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(mono.color, (std::vector<uint8_t>{0x0F, 0x0F, 0, 0, 0, 0, 0, 0}));

    const CTestBitmap colour(Image({16, 4}, kRed), 32);
    const std::vector<uint8_t> opaque(8);
    ICONINFO info{FALSE, 0, 0, CreateBitmap(16, 4, 1, 1, opaque.data()), colour.Handle()};
    SetClassLongPtrW(m_window.Handle(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(CreateIconIndirect(&info)));
    MoveMouse(m_window.Handle(), {13, 34});
    ASSERT_TRUE(waitFor([](const auto& cursor) { return cursor.info.nHeight == 4 && cursor.info.ucBitsPixel == 32; }));
    SetClassLongPtrW(m_window.Handle(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)));

    const auto cursors = m_pCollector->cursors.All();
    const auto* pPixels = reinterpret_cast<const uint32_t*>(cursors.back().color.data());
    EXPECT_EQ((std::vector{pPixels[15], pPixels[16]}), (std::vector{0xFF000000 | kRed, 0U}));
    for (size_t i = 1; i < cursors.size(); ++i)
        EXPECT_GT(static_cast<int32_t>(cursors[i].ulTimestamp - cursors[i - 1].ulTimestamp), 0);
}

TEST_F(CaptureTest, TheObserverMayCallBackWhileAnotherThreadStopsAndStarts)
{
    IASCapturer& capturer = Capturer();
    m_sharer.onEvent = [&capturer] { capturer.SetFrameRate(60); };
    ShareWindow(m_window);
    for (int i = 0; i < 10; ++i) {
        NextFrames(0);
        ASSERT_EQ(capturer.Stop(), kOk);
        m_pCollector->frames.Take();
        ASSERT_EQ(capturer.Start(1, 60, false), kOk);
        ASSERT_TRUE(PumpUntil([&] { return m_pCollector->frames.Count() > 0; }));
        EXPECT_EQ(m_pCollector->frames.All()[0].changed, m_whole);
    }
    capturer.Pause();
    EXPECT_TRUE(m_sharer.WaitFor("paused 1"));
}

} // namespace
} // namespace vantu
