#include "ruxshare/control/control_block.h"
#include "screen/screen_fixture.h"

namespace vantu {
namespace {

// One desktop has one focus, so the viewer's input is recorded first and replayed afterwards.
class RemoteControlTest : public ScreenTest
{
protected:
    RemoteControlTest()
    {
        ShareWindow(m_shared);
        EXPECT_TRUE(m_sharer.WaitFor("init 1"));
        EXPECT_EQ(Player().CreateControlPlayer(&m_sharer), kOk);
        EXPECT_EQ(Player().StartControlPlayer(), kOk);
        View<IASControl>().Control_SetControlSink(&m_viewer);
        ShowInView(Image::Bars({480, 320}));
    }

    IASControlPlayer& Player() { return Capturer<IASControlPlayer>(); }

    void SetMode(ASInteractiveMode mode)
    {
        m_parent->Activate();
        ASSERT_EQ(View<IASViewExtension>().SetInteractiveMode(mode), kOk);
    }

    // Releasing the view delivers all that it has recorded.
    Strings Recorded()
    {
        m_pView.Reset();
        return m_viewer.data.Take();
    }

    // What the shared window gets from these blocks.
    Strings Replay(const Strings& blocks)
    {
        m_shared.Activate();
        m_shared.input.clear();
        for (const std::string& strBlock : blocks) {
            EXPECT_EQ(Player().PlaybackControlData(strBlock.data(), static_cast<uint32_t>(strBlock.size())), kOk);
            PumpInput();
        }
        return m_shared.input;
    }

    static std::string Block(rux::ControlEvent::Kind kind, uint32_t ulValue, VantuPoint position = {})
    {
        const rux::ControlBlock block = rux::WriteControlBlock({kind, ulValue, position});
        return {block.begin(), block.end()};
    }

    static bool IsDown(int nKey) { return GetKeyState(nKey) < 0; }

    CPaintedWindow m_shared{{50, 40}, Image({480, 320}, kGreen)};
};

using Kind = rux::ControlEvent::Kind;

TEST_F(RemoteControlTest, ClicksInAScaledThenScrolledViewLandOnTheSameSpot)
{
    SetMode(kInteractiveRemoteControl);
    View().SetPresentMode(kPresentFit, kPresentFit);
    Click(ViewWindow(), {100, 50});
    Click(ViewWindow(), {100, 50}); // A double click.

    View().SetPresentMode(kPresentOriginalSize, kPresentOriginalSize);
    View().SetViewportOrg(200, 100);
    MoveMouse(ViewWindow(), {30, 20});
    SendMouse(MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP);
    SendMouse(MOUSEEVENTF_MIDDLEDOWN | MOUSEEVENTF_MIDDLEUP);
    SendMouse(MOUSEEVENTF_XDOWN | MOUSEEVENTF_XUP, XBUTTON2);
    SendMouse(MOUSEEVENTF_WHEEL, -WHEEL_DELTA);
    SendMouse(MOUSEEVENTF_HWHEEL, WHEEL_DELTA);

    // A small picture in logical units twice its size; the bars beside it are not part of it.
    ShowInView(Image::Bars({120, 80}), VantuSize{240, 160});
    Click(ViewWindow(), {10, 10});
    Click(ViewWindow(), {70, 50});

    EXPECT_EQ(Replay(Recorded()),
              (Strings{"down1 201,101", "up1", "down1 201,101", "up1", "down2 230,120", "up", "down3 230,120", "up",
                       "down5 230,120", "up", "wheel -120", "sidewheel 120", "down1 21,21", "up1"}));
}

TEST_F(RemoteControlTest, TypingArrivesOnceAndHeldKeysAreLetGo)
{
    SetMode(kInteractiveRemoteControl);
    View<IASControl>().Control_SetAppData(77);
    PressKey('A');
    PressKey('B');
    SendMessageW(ViewWindow(), WM_CHAR, 0x4E2D, 0); // As from an input method.
    SendKey(VK_MENU, true);
    PressKey('F');
    SendKey(VK_MENU, false);

    SendKey(VK_LEFT, true);
    SetFocus(m_parent->Handle());
    SendKey(VK_LEFT, false);
    PressKey('C');

    EXPECT_EQ(Replay(Recorded()), (Strings{"char a", "char b", "char 20013", "syskey 18", "syskey 70"}));
    EXPECT_FALSE(IsDown(VK_LEFT));
    EXPECT_TRUE(m_viewer.events.Has("control 77") && !m_viewer.events.Has("control 0"));
}

TEST_F(RemoteControlTest, NothingIsRecordedOutsideRemoteControlOrWithoutAPicture)
{
    SetMode(kInteractiveEnabled);
    Click(ViewWindow(), {100, 50});
    PressKey('A');
    EXPECT_EQ(View<IASControl>().Control_SyncClipboardData("x", 1), kFailed);

    View().ClearASData();
    SetMode(kInteractiveRemoteControl);
    Click(ViewWindow(), {20, 50});
    PressKey('A');
    EXPECT_EQ(Recorded(), Strings());
}

TEST_F(RemoteControlTest, ThePlayerTouchesOnlyWhatIsShared)
{
    EXPECT_EQ(Replay({Block(Kind::ButtonDown, 0, {-500, 9000}), Block(Kind::ButtonUp, 0), Block(Kind::ButtonUp, 1)}),
              (Strings{"down1 0,319", "up1"}));
    EXPECT_EQ(Player().PlaybackControlData("nonsense..", 10), kFailed);

    CPaintedWindow cover({100, 100}, Image({50, 50}, kRed));
    cover.Activate();
    for (const std::string& strBlock :
         {Block(Kind::ButtonDown, 0, {60, 70}), Block(Kind::KeyDown, 'A'), Block(Kind::Character, 'a')})
        Player().PlaybackControlData(strBlock.data(), static_cast<uint32_t>(strBlock.size()));
    PumpInput();
    EXPECT_EQ(cover.input, Strings());
}

TEST_F(RemoteControlTest, AStoppedPlayerLetsGoAndDoesNothing)
{
    // In this order, since Wine forgets injected keys when the pointer enters a window.
    Replay({Block(Kind::ButtonDown, 0, {5, 5})});
    Replay({Block(Kind::KeyDown, VK_LEFT)});
    EXPECT_TRUE(IsDown(VK_LEFT));
    EXPECT_TRUE(IsDown(VK_LBUTTON));
    EXPECT_EQ(Player().StopControlPlayer(), kOk);
    PumpInput();
    EXPECT_FALSE(IsDown(VK_LEFT) || IsDown(VK_LBUTTON));

    const std::string strBlock = Block(Kind::KeyDown, 'A');
    EXPECT_EQ(Player().PlaybackControlData(strBlock.data(), static_cast<uint32_t>(strBlock.size())), kFailed);
    PumpInput();
    EXPECT_FALSE(IsDown('A'));
}

TEST_F(RemoteControlTest, TheClipboardCrosses)
{
    const auto copy = [&](const wchar_t* szText) {
        const HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, (wcslen(szText) + 1) * sizeof(wchar_t));
        wcscpy(static_cast<wchar_t*>(GlobalLock(hText)), szText);
        GlobalUnlock(hText);
        ASSERT_TRUE(PumpUntil([&] { return OpenClipboard(m_shared.Handle()); }));
        EmptyClipboard();
        SetClipboardData(CF_UNICODETEXT, hText);
        CloseClipboard();
    };
    const auto holds = [](const wchar_t* szText) {
        if (!OpenClipboard(nullptr))
            return false;
        const HANDLE hText = GetClipboardData(CF_UNICODETEXT);
        const bool bSame = hText && wcscmp(static_cast<const wchar_t*>(GlobalLock(hText)), szText) == 0;
        GlobalUnlock(hText);
        CloseClipboard();
        return bSame;
    };

    Player().StopControlPlayer();
    copy(L"private");
    Player().StartControlPlayer();
    copy(L"Grüße");
    ASSERT_TRUE(PumpUntil([&] { return m_sharer.data.Count() > 0; }));
    Player().DestroyControlPlayer();
    const Strings sent = m_sharer.data.Take();
    ASSERT_EQ(sent, Strings{"Grüße"});

    copy(L"the viewer's own");
    SetMode(kInteractiveRemoteControl);
    EXPECT_EQ(View<IASControl>().Control_SyncClipboardData(sent[0].data(), static_cast<uint32_t>(sent[0].size())), kOk);
    EXPECT_TRUE(PumpUntil([&] { return holds(L"Grüße"); }));
}

TEST_F(RemoteControlTest, TheSharersCursorBecomesTheWindowsOwn)
{
    const Image picture({240, 160}, kGreen);
    const std::vector<uint8_t> zeros(32 * 32 * 4);
    const std::vector<uint32_t> red(32 * 32, 0xFF000000 | kRed);
    const auto sendCursor = [&](uint32_t ulId, const ASCursorInfo& info) {
        const ASSize size{32, 32};
        const ASPoint position{100 + info.nHotSpotX, 100};
        View().ReceiveCursorData(ulId, &info, &size, &position, 0);
    };
    const auto hotSpotIs = [](DWORD dwX) {
        ICONINFO info{};
        GetIconInfo(GetCursor(), &info);
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
        return info.xHotspot == dwX;
    };
    ShowInView(picture);
    sendCursor(1, {21, 0, 32, 32, 4, 1, 1, zeros.data(), 128, zeros.data(), 128});
    EXPECT_TRUE(ViewShows(Image(picture).Fill({100, 100, 32, 32}, kBlack)));

    SetMode(kInteractiveRemoteControl);
    EXPECT_TRUE(ViewShows(picture));
    MoveMouse(ViewWindow(), {50, 50});
    EXPECT_TRUE(PumpUntil([&] { return hotSpotIs(21); }));
    sendCursor(2, {23, 0, 32, 32, 128, 1, 32, zeros.data(), 128, reinterpret_cast<const uint8_t*>(red.data()), 4096});
    EXPECT_TRUE(PumpUntil([&] { return hotSpotIs(23); }));

    View<IASViewExtension>().SetInteractiveMode(kInteractiveEnabled);
    EXPECT_TRUE(ViewShows(Image(picture).Fill({100, 100, 32, 32}, kRed)));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

} // namespace
} // namespace vantu
