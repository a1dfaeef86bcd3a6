// Shares between engines of the real library, from a window to views.
#include "facade/support/sharing_host.h"
#include "render/support/test_window.h"

namespace vantu::test {
namespace {

// Shares a real window from one engine to others, and compares screenshots of the receiving
// windows with the page that was painted. ShareTest keeps three hosts on one facade and three
// windows: the sharer captures m_shared, while received shares are drawn in m_left and m_right.
// Receivers and views are connected before Start. The tests then change the page or use the real
// mouse, and poll with Shows or CHost::RunUntil, because results arrive some time later. They
// depend on the windows' screen positions and on nobody else moving the pointer.
constexpr VantuSize kSize{CSharingHost::kSize.ulWidth, CSharingHost::kSize.ulHeight};
constexpr VantuPoint kSharedAt{40, 400};
constexpr VantuPoint kCursorAt{150, 40};
// Reaches 32 pixels before the pointer and 48 beyond it: x from 118 to 197 and y from 8 to 87. A
// cursor's image can extend to either side of its point.
constexpr VantuRect kCursorArea{kCursorAt.x - 32, kCursorAt.y - 32, 80, 80};

// Until the window shows the image, but for compression, the cursor and GDI's label.
testing::AssertionResult Shows(const CTestWindow& window, Image image)
{
    std::string strDifference;
    // The image was passed by value, so the areas ignored here don't affect the caller's page.
    image.Ignore(kCursorArea).Ignore(kGdiLabelArea);
    const bool bShown = CHost::RunUntil([&] {
        // Overwritten at each try, so a failure reports how the last screenshot differed.
        strDifference = Difference(window.Capture(), image, {.nChannel = 24, .nEdge = 6});
        return strDifference.empty();
    });
    return testing::AssertionResult(bShown) << strDifference;
}

// Real input, at a point of the window.
void UseMouse(const CTestWindow& window, VantuPoint point, DWORD dwButtons = 0)
{
    constexpr int kFullScale = 65536;
    POINT screen{point.x, point.y};
    ClientToScreen(window.Handle(), &screen);
    // Absolute input divides the primary screen into 65536 steps. Adding half a pixel aims at its
    // middle, as truncation would otherwise fall short: on a screen 1920 wide, pixel 190 becomes
    // 6502, which scales back to 190, while without the half it would be 6485 and scale back to
    // 189.
    const auto absolute = [](int nPixel, int nMetric) {
        return (nPixel * kFullScale + kFullScale / 2) / GetSystemMetrics(nMetric);
    };
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | dwButtons, absolute(screen.x, SM_CXSCREEN),
                absolute(screen.y, SM_CYSCREEN), 0, 0);
    CTestWindow::PumpMessages();
}

// Sends just the two end points. Each event also moves the pointer, so the button goes down at the
// first and up at the second.
void Drag(const CTestWindow& window, VantuPoint from, VantuPoint to)
{
    UseMouse(window, from, MOUSEEVENTF_LEFTDOWN);
    UseMouse(window, to, MOUSEEVENTF_LEFTUP);
}

// The right and bottom edges are outside, so an empty rectangle holds no point.
bool Holds(const VantuRect& rect, VantuPoint point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

class ShareTest : public LoadedFacadeTest
{
protected:
    ShareTest()
    {
        m_right.MoveTo({400, 30});
        m_shared.MoveTo(kSharedAt);
        // Repaints the page whenever the window asks for it; the direct call after it gives the
        // window its first content.
        m_shared.onPaint = [this] { PaintPage(); };
        PaintPage();
        // Gives the pointer a known shape over the window. This changes the window class, not just
        // this one window.
        SetClassLongPtrW(m_shared.Handle(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)));
        // Parks the pointer inside kCursorArea, the part that Shows leaves out.
        UseMouse(m_shared, kCursorAt);
    }

    void PaintPage() const
    {
        // The negative height marks the rows as running from the top down, as the page stores
        // them; a positive one would paint it upside down.
        const BITMAPINFO info{{sizeof(BITMAPINFOHEADER), kSize.width, -kSize.height, 1, 32, BI_RGB}};
        const HDC hDc = GetDC(m_shared.Handle());
        SetDIBitsToDevice(hDc, 0, 0, kSize.width, kSize.height, 0, 0, 0, kSize.height, m_page.pixels.data(), &info,
                          DIB_RGB_COLORS);
        ReleaseDC(m_shared.Handle(), hDc);
    }

    void CaptureWindow() { m_sharer.CreateCapture({.st = kShareWindow, .window = m_shared.Handle()}); }
    // A failed ASSERT leaves only this helper. The test itself goes on, and fails at its next
    // check.
    void Start() { ASSERT_OK(m_sharer.capture.Start(m_sharer.hCapture, m_sharer.ulSSRC, FramesPerSecond(), false)); }

    // Kind supplies the accessor of the matching receive channel, so one body serves shares as
    // data and as video.
    template <class Kind>
    static ASViewHandle ShowReceived(CSharingHost& host, typename Kind::RecvHandle hChannel, const CTestWindow& window)
    {
        auto* pRecv = (host.engine.*Kind::kRecv)();
        const ASViewHandle hView = host.CreateView(window.Handle());
        EXPECT_OK(pRecv->ConnectASView(hChannel, hView));
        // Captures by value, because it runs long after this function has returned.
        host.AtEnd([=] { EXPECT_OK(pRecv->DisconnectASView(hChannel, hView)); });
        return hView;
    }

    // The window, shared as data, in the left view.
    ASRecvHandle ShareWithViewer()
    {
        // Everything is connected from the receiving end back to the sender. Start is left to the
        // caller, who can add a relay or a peer before the first frame.
        const ASRecvHandle hChannel = m_viewer.Watch<AsData>(m_sharer);
        ShowReceived<AsData>(m_viewer, hChannel, m_left);
        CaptureWindow();
        m_sharer.CreateSender<AsData>();
        return hChannel;
    }

    const Image& TurnPage()
    {
        // Flips along one axis on even turns and along the other on odd ones, so four turns bring
        // back the first page. Each page differs from the one before, and a view that is stuck
        // can't pass for updated.
        m_page = m_page.Mirrored(m_nPage % 2 == 0, m_nPage % 2 != 0);
        ++m_nPage;
        PaintPage();
        // Refers to m_page itself, which the next turn changes; a test that needs the old page
        // must copy it.
        return m_page;
    }

    Image m_page = Image::Bars(kSize);
    int m_nPage = 0;
    // The windows are declared before the hosts, and so outlive them and the views that draw in
    // them.
    CTestWindow m_shared{kSize};
    CTestWindow m_left{kSize};
    CTestWindow m_right{kSize};
    CSharingHost m_sharer{m_veneer, 11};
    CSharingHost m_viewer{m_veneer, 22};
    CSharingHost m_third{m_veneer, 33};
};

template <class Kind>
class ShareOfEitherKindTest : public ShareTest
{
protected:
    // The sink's operation for this kind of share.
    static std::string On(const char* szEvent)
    {
        // "SendBitstream" becomes OnASSendBitstream for data and OnASVideoSendBitstream for video.
        return std::string(std::is_same_v<Kind, AsData> ? "OnAS" : "OnASVideo") + szEvent;
    }
};

using Kinds = testing::Types<AsData, AsVideo>;
TYPED_TEST_SUITE(ShareOfEitherKindTest, Kinds);

// Runs once for each kind. One started share is taken through its stages in order: pictures,
// cursor, sink calls, the capture's data callback, and an outage. The first stages use ASSERT,
// since the later ones mean nothing without them.
TYPED_TEST(ShareOfEitherKindTest, ReachesTwoViewsAndAParserWithItsCursorAndRecoversOnAStillScreen)
{
    SetForegroundWindow(this->m_shared.Handle()); // Wine knows only the cursor of the foreground thread.
    UseMouse(this->m_shared, kCursorAt);
    CSharingHost& sharer = this->m_sharer;
    CSharingHost& viewer = this->m_viewer;
    CSharingHost& parser = this->m_third;
    const auto hChannel = viewer.Watch<TypeParam>(sharer);
    this->template ShowReceived<TypeParam>(viewer, hChannel, this->m_left);
    this->template ShowReceived<TypeParam>(viewer, hChannel, this->m_right);
    parser.Parse<TypeParam>(sharer);
    this->CaptureWindow();
    sharer.CreateSender<TypeParam>();
    this->Start();
    ASSERT_TRUE(Shows(this->m_left, this->m_page));
    ASSERT_TRUE(Shows(this->m_right, this->m_page));

    // The opposite of Shows: here a difference is wanted. The wide tolerance keeps compression
    // noise from counting as a cursor.
    const auto showsCursor = [&] {
        return !Difference(this->m_left.Capture().Cropped(kCursorArea), this->m_page.Cropped(kCursorArea), {100, 6})
                    .empty();
    };
    ASSERT_TRUE(CHost::RunUntil([&] { return Holds(viewer.cursor.Get(), kCursorAt); }));
    ASSERT_TRUE(CHost::RunUntil([&] { return Holds(parser.cursor.Get(), kCursorAt); }));
    ASSERT_TRUE(CHost::RunUntil(showsCursor));
    ASSERT_TRUE(CHost::RunUntil([&] { return parser.Count(this->On("ParseBitstream")) > 0; }));
    // The decrypt operations have one name for both kinds, so they're given in full and not
    // through On.
    EXPECT_TRUE(sharer.Count(this->On("SendBitstream")) && viewer.Count("OnASRecvDecrypt") &&
                parser.Count("OnASParseDecrypt"));
    EXPECT_TRUE(viewer.Count(this->On("RecvBitstream")) && viewer.Count(this->On("RecvASData")));
    EXPECT_TRUE(viewer.Count(this->On("RecvCursorData")) && parser.Count(this->On("ParseCursorData")));

    // Both rounds must deliver the new page. The count of captured frames may rise only in the
    // round with the callback enabled.
    for (const bool bEnable : {true, false}) {
        EXPECT_OK(sharer.capture.EnableASDataCB(sharer.hCapture, bEnable));
        // Read after the switch and before the page turns, so frames from the round before aren't
        // counted.
        const uint32_t ulFrames = sharer.Count("OnASCaptureASData");
        EXPECT_TRUE(Shows(this->m_left, this->TurnPage()));
        EXPECT_EQ(sharer.Count("OnASCaptureASData") > ulFrames, bEnable);
    }

    // The one change is lost, and the screen stays as it is from then on.
    sharer.bOutage = true;
    this->TurnPage();
    // The outage has to last until pictures have really been lost. If it ended sooner, the new
    // page could arrive whole and nothing would need recovering.
    EXPECT_TRUE(
        CHost::RunUntil([&] { return sharer.ulPicturesLost >= (std::is_same_v<TypeParam, AsData> ? 2U : 8U); }));
    sharer.bOutage = false;
    EXPECT_TRUE(Shows(this->m_left, this->m_page));
    EXPECT_TRUE(CHost::RunUntil([&] {
        return viewer.Count(this->On("RecvAskForRecoverSequence")) &&
               parser.Count(this->On("ParseAskForRecoverSequence"));
    }));
}

TEST_F(ShareTest, AReceivedShareIsRelayedAndCanBeReconnected)
{
    // The third host watches the viewer, not the sharer, so m_right can show only what the
    // viewer's send channel relays.
    ShowReceived<AsData>(m_third, m_third.Watch<AsData>(m_viewer), m_right);
    const ASRecvHandle hChannel = ShareWithViewer();
    const ASSendHandle hRelay = m_viewer.CreateSender<AsData>();
    ASRecvChannel& recv = *m_viewer.engine.GetASRecvChannel();
    EXPECT_OK(recv.ConnectASSendChannel(hChannel, hRelay));
    // The viewer's own view is already connected to this channel, so nothing is left to do; the
    // third host's view already has another producer and is refused.
    EXPECT_EQ(recv.ConnectASView(hChannel, m_viewer.hView), kNothingDone);
    EXPECT_EQ(recv.ConnectASView(hChannel, m_third.hView), kInputOwned);
    EXPECT_EQ(recv.EnableASData2PaneClientLiteCB(hChannel, true), kNotImplemented);
    Start();
    EXPECT_TRUE(Shows(m_right, m_page));

    // A copy, because TurnPage changes m_page.
    const Image before = m_page;
    EXPECT_OK(recv.DisconnectASSendChannel(hChannel, hRelay));
    EXPECT_TRUE(Shows(m_left, TurnPage()));
    // Shows returns at the first match, so this check counts only because m_left has already shown
    // the new page.
    EXPECT_TRUE(Shows(m_right, before));
    EXPECT_OK(recv.ConnectASSendChannel(hChannel, hRelay));
    EXPECT_TRUE(Shows(m_right, TurnPage()));
    EXPECT_OK(recv.DisconnectASSendChannel(hChannel, hRelay));
}

TEST_F(ShareTest, AnnotationCrossesBothWays)
{
    ShareWithViewer();
    m_sharer.pPeer = &m_viewer;
    Start();
    ASSERT_TRUE(Shows(m_left, m_page));
    ASCapture& capture = m_sharer.capture;
    ASView& view = m_viewer.view;
    // Each side gives its own id first and the sharer's second, as both draw on the sharer's
    // share.
    ASSERT_OK(capture.Anno_Start(m_sharer.hCapture, m_sharer.ulSSRC, m_sharer.ulSSRC, "Sam", 3, 0));
    ASSERT_OK(view.Anno_Start(m_viewer.hView, m_viewer.ulSSRC, m_sharer.ulSSRC, "Vic", 3, 0));

    const ASAnnoToolData data{};
    const ASAnnoToolFormat whiteBlocks{.fillFormat = {1, {255, 255, 255, 255}}};
    const auto isWhite = [](const Image& screen, VantuPoint point) { return screen.At(point.x, point.y) == 0xFFFFFF; };
    EXPECT_OK(view.Anno_SetToolFormat(m_viewer.hView, kAnnoToolRectangle, &data, &whiteBlocks));
    EXPECT_OK(view.Anno_SetTool(m_viewer.hView, kAnnoToolRectangle));
    // The middle of this drag is (50, 130), the point tested for white in the sharer's own window.
    Drag(m_left, {20, 100}, {80, 160});
    EXPECT_TRUE(CHost::RunUntil([&] {
        return m_sharer.ulLastAuthor == m_viewer.ulSSRC && isWhite(m_shared.Capture(), {50, 130});
    }));

    EXPECT_OK(capture.Anno_SetToolFormat(m_sharer.hCapture, kAnnoToolRectangle, &data, &whiteBlocks));
    EXPECT_OK(capture.Anno_SetTool(m_sharer.hCapture, kAnnoToolRectangle));
    // Drawn well away from the first block, so that the white at (250, 130) can come only from
    // this one.
    Drag(m_shared, {220, 100}, {280, 160});
    EXPECT_TRUE(CHost::RunUntil([&] {
        return m_viewer.ulLastAuthor == m_sharer.ulSSRC && isWhite(m_left.Capture(), {250, 130});
    }));
}

TEST_F(ShareTest, RemoteControlMovesTheSharersPointer)
{
    ShareWithViewer();
    Start();
    ASSERT_TRUE(Shows(m_left, m_page));
    ASSERT_TRUE(CHost::RunUntil([&] { return m_sharer.Count("OnASCaptureInitCapturer") > 0; }));
    ASSERT_OK(m_sharer.capture.CreateControlPlayer(m_sharer.hCapture));
    ASSERT_OK(m_sharer.capture.StartControlPlayer(m_sharer.hCapture));

    // Starts at another mode, so a getter that wrote nothing would be noticed.
    int32_t mode = kInteractiveViewOnly;
    ASSERT_OK(m_viewer.view.SetInteractiveMode(m_viewer.hView, kInteractiveRemoteControl));
    EXPECT_OK(m_viewer.view.GetInteractiveMode(m_viewer.hView, &mode));
    EXPECT_EQ(mode, kInteractiveRemoteControl);
    // The pointer is now over the viewer's window. It must end at 40 + 250 = 290 and 400 + 120 =
    // 520 on the screen, the same spot of the shared window, and only the control player can take
    // it there.
    UseMouse(m_left, {250, 120});
    EXPECT_TRUE(CHost::RunUntil([&] {
        POINT pointer{};
        return GetCursorPos(&pointer) && pointer.x == kSharedAt.x + 250 && pointer.y == kSharedAt.y + 120;
    }));
}

TEST_F(ShareTest, TheHostsOwnFramesReachAViewDirectlyOrThroughACapture)
{
    ASView& view = m_sharer.view;
    const ASViewHandle hView = m_sharer.CreateView(m_left.Handle());
    // ulMissing understates the length of a complete buffer, to try one that is too short for its
    // size.
    const auto feed = [&](const Image& image, uint32_t ulMissing = 0) {
        const CRawImage raw(image, RawBufferType::kI420);
        return view.FeedI420Data(hView, raw.Bytes().data(), raw.Bytes().size() - ulMissing, image.width, image.height);
    };
    EXPECT_EQ(feed(m_page), kFailed);
    ASSERT_OK(view.EnableFeed(hView));
    EXPECT_EQ(feed(m_page, 1), kInvalidArgument);
    // Six bytes are right for a 2 by 2 I420 picture, four of luma and one for each chroma plane,
    // so the null pointer is the only thing wrong.
    EXPECT_EQ(view.FeedI420Data(hView, nullptr, 6, 2, 2), kInvalidArgument);
    for (int i = 0; i < 2; ++i) {
        EXPECT_OK(feed(TurnPage()));
        EXPECT_TRUE(Shows(m_left, m_page));
    }

    // A view has one producer at a time.
    ASCapture& capture = m_sharer.capture;
    m_sharer.CreateCapture({.st = kShareData});
    EXPECT_EQ(capture.ConnectASView(m_sharer.hCapture, hView), kInputOwned);
    // The feed has to let go of the view before the capture can take it; the next lines check the
    // same rule the other way round.
    EXPECT_OK(view.DisableFeed(hView));
    EXPECT_OK(capture.EnableASDataCB(m_sharer.hCapture, true));
    EXPECT_OK(capture.ConnectASView(m_sharer.hCapture, hView));
    EXPECT_EQ(view.EnableFeed(hView), kInputOwned);
    EXPECT_TRUE(m_log.Has("CVeneer_ASView_Unit::EnableFeed() ConnectInput failed! sr = 0x80000101."));
    EXPECT_EQ(feed(m_page), kFailed);

    Start();
    // A new page, so the view can't pass by still showing the one fed to it directly. The stride
    // below is four bytes a pixel.
    const CRawImage raw(TurnPage(), RawBufferType::kX8R8G8B8);
    const ASRgn whole{0, 0, kSize.width, kSize.height};
    EXPECT_OK(capture.FeedASData_BGRA8888(m_sharer.hCapture, raw.Bytes().data(), raw.Bytes().size(), kSize.width * 4,
                                          &CSharingHost::kSize, &whole));
    EXPECT_TRUE(Shows(m_left, m_page));
    EXPECT_GT(m_sharer.Count("OnASCaptureASData"), 0U);
    EXPECT_OK(capture.DisconnectASView(m_sharer.hCapture, hView));
    EXPECT_OK(view.EnableFeed(hView)) << "and it is destroyed while feeding";
}

} // namespace
} // namespace vantu::test
