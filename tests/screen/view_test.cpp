/*
 * Drives a real view window and compares what it shows, pixel by pixel, with images composed in
 * the test. ScreenTest supplies the view, its parent window and the log; ViewTest adds a known
 * background and a scripted Direct3D, and ViewDrawingTest repeats its tests for every back end.
 * The drawing tests send frames and cursors through the public interface, then check the window,
 * the snapshot or the viewport. Other tests cover threads, refused input and the end of the
 * window's life.
 */
#include "core/os/simple_thread.h"
#include "render/support/scripted_direct3d.h"
#include "screen/screen_fixture.h"

namespace vantu {
namespace {

// The same colour that the constructor of ViewTest gives the view, as 0x10, 0x20, 0x30.
constexpr Rgb kBackground = 0x102030;
constexpr VantuSize kViewSize{240, 160};

// Runs a function on another thread, while this one keeps the window alive or, with bPump off, does not.
void OnOtherThread(std::function<void()> action, bool bPump = true)
{
    struct Job
    {
        void Run()
        {
            action();
            // Set last, so that whoever sees it true also sees everything that the action did.
            bDone = true;
        }
        std::function<void()> action;
        std::atomic<bool> bDone = false;
    } job{std::move(action)};

    // Declared after job, hence destroyed before the job that it works on.
    CSimpleThread thread;
    ASSERT_TRUE(thread.Create<&Job::Run>(&job));
    const auto isDone = [&job] { return job.bDone.load(); };
    // Without pumping, an action that waits for a message to be handled by this thread cannot
    // finish, and the check fails.
    EXPECT_TRUE(bPump ? PumpUntil(isDone) : Eventually(isDone));
}

class ViewTest : public ScreenTest
{
protected:
    ViewTest()
    {
        const VantuColor background{0x10, 0x20, 0x30};
        View().SetBackgroundColor(&background);
    }

    // m_direct3d is destroyed before the members of the base class, so the view must be released
    // here, while the scripted Direct3D still exists.
    ~ViewTest() override { m_pView.Reset(); }

    // What the view should look like with the picture scaled into rect; whatever lies outside the
    // view is cut off, so rect may start at negative coordinates.
    static Image Placed(const Image& picture, const VantuRect& rect)
    {
        return Image(kViewSize, kBackground).Draw(rect, picture);
    }

    // Debian's Wine shows nothing that Direct3D presents to a child window, and once Direct3D has drawn into one,
    // a busy machine may not show what GDI draws there either. A window of its own shows both.
    void MakeViewTopLevel()
    {
        const HWND hView = ViewWindow();
        SetWindowLongW(hView, GWL_STYLE, WS_POPUP | WS_DISABLED);
        SetParent(hView, nullptr);
        // A top-level window is placed in screen coordinates, hence kViewArea. The two zeros are
        // ignored because of SWP_NOSIZE.
        SetWindowPos(hView, HWND_TOP, kViewArea.x, kViewArea.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }

    int32_t Method()
    {
        // Stays -1, which matches neither method, if the call writes nothing.
        int32_t mode = -1;
        View<IASViewWin>().GetRenderMethod(&mode);
        return mode;
    }

    VantuPoint Origin()
    {
        VantuPoint origin{};
        View().GetViewportOrg(&origin.x, &origin.y);
        return origin;
    }

    // An opaque square of one colour, with its hot spot at (4, 4).
    KvResult SendCursor(uint32_t ulId, Rgb colour, ASPoint position, uint32_t ulColorLen = 32 * 32 * 4)
    {
        // Both buffers die when this function returns, so the view cannot go on using the
        // pointers. The mask has one bit per pixel, 4 bytes in each of 32 rows. ulColorLen can be
        // made to disagree with the real size to test the refusal.
        const std::vector<uint8_t> mask(32 * 4);
        const std::vector<uint32_t> pixels(32 * 32, 0xFF000000 | colour);
        const ASCursorInfo info{
            4, 4, 32, 32, 128, 1, 32, mask.data(), 128, reinterpret_cast<const uint8_t*>(pixels.data()), ulColorLen};
        const ASSize size{32, 32};
        return View().ReceiveCursorData(ulId, &info, &size, &position, 0);
    }

    CScriptedDirect3D m_direct3d;
    const Image m_small = Image::Bars({120, 40});
    const Image m_big = Image::Bars({480, 480});
};

class ViewDrawingTest : public ViewTest, public testing::WithParamInterface<BackEnd>
{
protected:
    ViewDrawingTest()
    {
        // The window changes its place before a back end is chosen, so nothing has been drawn with
        // Direct3D into the child window.
        if (GetParam() != BackEnd::kGdi)
            MakeViewTopLevel();
        m_direct3d.Choose(GetParam());
        // Requested for GDI too: there the view has to end up with GDI although Direct3D was asked
        // for.
        View<IASViewWin>().SetRenderMethod(kRenderMethodDirect3D);
        // Drops what the setup traced, so that later checks for errors concern the test alone.
        m_log.Clear();
    }

    // Runs before the view is released. The comparison is between a number and a bool, so GDI must
    // report 0 and every other back end 1. A view that silently stepped down during a test fails
    // here.
    ~ViewDrawingTest() override { EXPECT_EQ(Method(), GetParam() != BackEnd::kGdi) << m_log.Errors(); }
};

INSTANTIATE_TEST_SUITE_P(, ViewDrawingTest, testing::ValuesIn(kAllBackEnds),
                         [](const auto& info) { return NameOf(info.param); });

TEST_P(ViewDrawingTest, PlacesThePictureByItsPresentMode)
{
    EXPECT_TRUE(ViewShows(Image(kViewSize, kBackground)));

    // By ASPresentMode. The small picture has half its logical size.
    const VantuRect small[] = {{60, 60, 120, 40}, {0, 0, 240, 160}, {0, 40, 240, 80}, {30, 50, 180, 60}};
    // At its own size a picture larger than the view starts at the top left corner. In mode 3 it
    // is shrunk to fit, as in mode 2.
    const VantuRect big[] = {{0, 0, 480, 480}, {0, 0, 240, 160}, {40, 0, 160, 160}, {40, 0, 160, 160}};
    for (uint32_t ulMode = 0; ulMode < 4; ++ulMode) {
        // The first mode is for pictures that fit into the view, the second for larger ones.
        // Running them in opposite directions shows that neither is taken for the other.
        ASSERT_EQ(View().SetPresentMode(ulMode, 3 - ulMode), kOk);
        ShowInView(m_small, VantuSize{180, 60});
        EXPECT_TRUE(ViewShows(Placed(m_small, small[ulMode]), {4, 3})) << ulMode;
        ShowInView(m_big);
        EXPECT_TRUE(ViewShows(Placed(m_big, big[3 - ulMode]), {4, 3})) << 3 - ulMode;
    }

    // The loop ended with mode 0 for large pictures, so there is something to scroll. The origin
    // is limited to 480 - 160 = 320 vertically, while 100 is within range.
    View().SetViewportOrg(100, 5000);
    View().UpdateView();
    EXPECT_TRUE(ViewShows(Placed(m_big, {-100, -320, 480, 480})));
    EXPECT_EQ(Origin(), (VantuPoint{100, 320}));
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_P(ViewDrawingTest, DrawsOnlyTheChangedRegionsOfEveryFormat)
{
    const std::pair<ASType, RawBufferType> formats[] = {{atI420, RawBufferType::kI420},
                                                        {atBGR32, RawBufferType::kX8R8G8B8},
                                                        {atBGR32VFlip, RawBufferType::kX8R8G8B8},
                                                        {atI444, RawBufferType::kI444}};
    const ASRgn rgnValid{11, 5, 200, 100};
    // Relative to the valid region, not to the whole frame. The second reaches beyond the 200 by
    // 100 area and is cut to 20 by 20.
    const ASRgn changed[] = {{50, 10, 30, 20}, {180, 80, 500, 500}};
    const ASSize logical{200, 100};
    const Image first = Image::Bars({220, 120});
    const Image second({220, 120}, kWhite);
    uint32_t ulId = 0;

    for (const auto& [astype, type] : formats) {
        const auto send = [&, astype = astype, type = type](const Image& image) {
            const CRawImage raw(image, type, astype == atBGR32VFlip);
            const ASFormat format{astype, 220, 120};
            // The id grows with every frame. The second frame of a format thus follows the first
            // and may be copied in part, while the first comes with a new format and is copied
            // whole in spite of its regions.
            EXPECT_EQ(View().ReceiveASData(++ulId, raw.Bytes().data(), static_cast<uint32_t>(raw.Bytes().size()),
                                           &format, &rgnValid, changed, 2, &logical, 0),
                      kOk);
        };
        Image expected = first.Cropped({11, 5, 200, 100});
        send(first);
        EXPECT_TRUE(ViewShows(Placed(expected, {20, 30, 200, 100}), {4, 3})) << astype;
        send(second);
        // The second image is white all over, so white outside these two rectangles would mean
        // that too much was copied.
        expected.Fill({50, 10, 30, 20}, kWhite).Fill({180, 80, 20, 20}, kWhite);
        EXPECT_TRUE(ViewShows(Placed(expected, {20, 30, 200, 100}), {4, 3})) << astype;
        EXPECT_EQ(Difference(Snapshot(), expected, {4, 3}), "") << astype;
    }
}

TEST_P(ViewDrawingTest, OverlaysAndTheCursorSurviveAMethodSwitchFromAnotherThread)
{
    const Image picture = Image::Bars({200, 100});
    const CTestBitmap logo(Image({10, 10}, kWhite));
    // The right and bottom edges are inclusive: 200 to 229 and 5 to 24 make 30 by 20, to which the
    // 10 by 10 logo is stretched.
    const RenderPicDesc desc{logo.Handle(), 0, 200, 5, 229, 24, UINT8_MAX};
    ASSERT_EQ(View().AddPicture(1, &desc), kOk);
    ShowInView(picture, VantuSize{400, 200});
    SendCursor(7, kBlack, {304, 144});
    // The id is the same as before, so the view moves the black shape and takes no notice of the
    // red pixels.
    SendCursor(7, kRed, {104, 44});

    // The cursor is given in logical coordinates, twice those of the picture: (104 - 4) / 2 = 50,
    // (44 - 4) / 2 = 20, and 32 / 2 = 16 for its size.
    const Image withCursor = Image(picture).Fill({50, 20, 16, 16}, kBlack);
    const Image expected = Placed(withCursor, {20, 30, 200, 100}).Fill({200, 5, 30, 20}, kWhite);
    EXPECT_TRUE(ViewShows(expected));
    // A snapshot holds the picture, with the cursor on request, but never the logo.
    EXPECT_EQ(Difference(Snapshot(true), withCursor, {0, 0}), "");
    EXPECT_EQ(Difference(Snapshot(false), picture, {0, 0}), "");

    for (const RenderMethod method : {kRenderMethodGdi, kRenderMethodDirect3D}) {
        View().ClearASData();
        View().UpdateView();
        // The overlay stays when the shared data is cleared; picture and cursor have to be sent
        // again.
        EXPECT_TRUE(ViewShows(Image(kViewSize, kBackground).Fill({200, 5, 30, 20}, kWhite)));
        OnOtherThread([&] {
            View<IASViewWin>().SetRenderMethod(method);
            ShowInView(picture, VantuSize{400, 200});
            SendCursor(7, kBlack, {104, 44});
        });
        EXPECT_TRUE(ViewShows(expected)) << method;
    }

    View().DelPicture(1);
    View<IASViewWin>().OnDisplayChange();
    View().UpdateView();
    EXPECT_TRUE(ViewShows(Placed(withCursor, {20, 30, 200, 100})));
    // The method was set on another thread, yet the device may be touched only by the window's
    // own.
    EXPECT_FALSE(m_direct3d.DeviceChangedOnOtherThread());
}

TEST_F(ViewTest, StepsDownToGdiWhenDirect3DFails)
{
    MakeViewTopLevel();
    View<IASViewWin>().SetRenderMethod(kRenderMethodDirect3D);
    ASSERT_EQ(Method(), kRenderMethodDirect3D);
    // From here on presenting fails, so the next picture forces the view down to GDI, which must
    // still show that same picture.
    m_direct3d.Fault("Present");
    ShowInView(m_small);
    EXPECT_EQ(Method(), kRenderMethodGdi);
    EXPECT_TRUE(m_log.Has("CASView::DoRender() ,m_pRenObj->Render failed! downgrade level."));
    EXPECT_TRUE(ViewShowsRepainted(Placed(m_small, {60, 60, 120, 40})));
}

TEST_F(ViewTest, ScrollsAfterTheCursorOnlyWhenAsked)
{
    ShowInView(m_big);
    SendCursor(1, kBlack, {400, 300});
    EXPECT_EQ(Origin(), (VantuPoint{0, 0}));

    View().EnableAutoScrollByFollowingCursor(true);
    SendCursor(1, kBlack, {400, 300});
    // The margin is 15 % of the view, 36 by 24. The cursor goes to x = 240 - 36 = 204 and y = 160
    // - 24 = 136 in the view, so the origin is 400 - 204 = 196 and 300 - 136 = 164.
    EXPECT_EQ(Origin(), (VantuPoint{196, 164}));
    EXPECT_TRUE(ViewShows(Placed(Image(m_big).Fill({396, 296, 32, 32}, kBlack), {-196, -164, 480, 480})));

    View().SetViewportOrg(10, 10);
    SendCursor(1, kBlack, {400, 300});
    SendCursor(1, kBlack, {-100, 300});
    EXPECT_EQ(Origin(), (VantuPoint{10, 10})) << "neither a resting cursor nor one outside takes the view away";
}

TEST_F(ViewTest, AnotherThreadNeverWaitsForTheWindowsThread)
{
    const HWND hView = ViewWindow();
    EXPECT_TRUE(GetPropW(hView, L"vopa_as_view_prop_vantu") && !IsWindowEnabled(hView));
    const auto batch = [&] {
        View().Lock();
        View().UpdateViewPosition(10, 20, 100, 50);
        View<IASViewExtension>().SetInteractiveMode(kInteractiveEnabled);
        View<IASViewWin>().TakeKeyboardFocus();
        View().Unlock();
    };
    // No messages are handled here while the batch runs, so each of its calls must return without
    // the window's thread.
    OnOtherThread(batch, false);

    PumpInput();
    RECT rect{};
    GetWindowRect(hView, &rect);
    // The requested place (10, 20) is relative to the parent, whose client area starts at (600,
    // 300) on the screen.
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<LONG>{610, 320, 710, 370}));
    EXPECT_TRUE(IsWindowEnabled(hView) && GetFocus() == hView);

    OnOtherThread([&] { m_pView.Reset(); }, false);
    EXPECT_TRUE(m_log.Has("Uninit expect be done using the same thread as the window!"));
    // Released on the wrong thread, the window goes only after its own thread has handled messages
    // again.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hView); }));
}

TEST_F(ViewTest, RefusesWhatItCannotReadOrDoesNotKnow)
{
    struct Case
    {
        uint32_t ulLen;
        ASFormat format;
        ASRgn rgnValid;
        const char* szTrace;
    };
    // An 8 by 8 picture with 4 bytes per pixel needs 256 bytes, so 255 is one too few. A valid
    // region from 4 with a width of 8 ends at 12, beyond the picture. I420 does not accept the odd
    // width 7.
    const Case cases[] = {
        {255, {atBGR32, 8, 8}, {0, 0, 8, 8}, "ulDataLen = 255."},
        {256, {atBGR32, 8, 8}, {4, 0, 8, 8}, "rgnValid = (4,0)(8,8)."},
        {256, {atI420, 7, 8}, {0, 0, 4, 4}, "the size of yuv(I420) data is not expected."},
        {256, {atRGB32VFlip, 8, 8}, {0, 0, 8, 8}, "atRGB32 and atRGB32VFlip are not implemented."},
        {256,
         {static_cast<ASType>(7), 8, 8},
         {0, 0, 8, 8},
         "CASView::ReceiveASData() invalid argument. unknown astype 7."},
    };
    const uint8_t bytes[256] = {};
    const ASSize logical{8, 8};
    for (const Case& c : cases) {
        EXPECT_EQ(View().ReceiveASData(1, bytes, c.ulLen, &c.format, &c.rgnValid, nullptr, 0, &logical, 0),
                  kInvalidArgument);
        EXPECT_TRUE(m_log.Has(c.szTrace)) << c.szTrace;
    }
    EXPECT_EQ(SendCursor(1, kBlack, {}, 100), kInvalidArgument);
    EXPECT_EQ(View().SetPresentMode(1, 4), kInvalidArgument);
    EXPECT_EQ(View<IASViewWin>().SetRenderMethod(2), kInvalidArgument);
    EXPECT_EQ(View<IASViewExtension>().SetInteractiveMode(3), kInvalidArgument);

    // Starting from 9 shows that the calls really write. The refused SetPresentMode(1, 4) must not
    // have applied its valid half, and no refused frame may have left a picture size.
    uint32_t ulSmall = 9;
    uint32_t ulWidth = 9;
    View().GetPresentMode(&ulSmall, nullptr);
    View().GetPictureSize(&ulWidth, nullptr);
    EXPECT_EQ(ulSmall + ulWidth, 0U);
    HBITMAP hBitmap = nullptr;
    EXPECT_EQ(View<IASSnapshot>().Snapshot(true, &hBitmap), kNothingDone);
}

TEST_F(ViewTest, OutlivesItsParentAndLeavesNoClassBehind)
{
    // The name has to be read while the window exists.
    wchar_t szClass[64] = {};
    GetClassNameW(ViewWindow(), szClass, std::size(szClass));
    // Windows destroys child windows together with their parent, so the calls below reach a view
    // whose window is gone.
    m_parent.reset();
    ShowInView(m_small);
    EXPECT_EQ(View().UpdateViewPosition(0, 0, 10, 10), kOk);
    m_pView.Reset();

    WNDCLASSW windowClass;
    // The lookup fails only if the view unregistered its class on release.
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), szClass, &windowClass));
}

} // namespace
} // namespace vantu
