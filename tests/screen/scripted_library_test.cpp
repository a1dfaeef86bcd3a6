#include "screen/scripted_library.h"

#include "screen/screen_fixture.h"

namespace vantu {
namespace {

class ScriptedLibraryTest : public ScreenTest
{
protected:
    ~ScriptedLibraryTest() override
    {
        m_pCapturer.Reset();
        m_pView.Reset();
        EXPECT_EQ(m_library.nReferences, 0);
    }

    void Message(uint32_t ulMsg, uint32_t wParam, const uint32_t* pDetail = nullptr)
    {
        Capturer();
        m_library.pSharingSink->on_sharing_msg(ulMsg, wParam, reinterpret_cast<uintptr_t>(pDetail), 0);
    }

    CScriptedLibrary m_library;
};

TEST_F(ScriptedLibraryTest, AFailedCreationGivesEverythingBack)
{
    const std::pair<const char*, const char*> capturerCases[] = {
        {"rux_create_capturer", "CASCapturer::Init() m_pRuxShareWrapper->rux_create_capturer failed! ruxret = -7."},
        {"init", "CASCapturer::Init() m_pruxcapturer->init failed! ruxret = -7."},
        {"queryinterface", "m_pruxcapturer->queryinterface(rux_captured_data::id) failed! ruxret = -7."}};
    for (const auto& [szCall, szTrace] : capturerCases) {
        m_library.answers = {{szCall, -7}};
        EXPECT_EQ(m_content.CreateASCapturer(false, nullptr, m_pCapturer.Put()), kFailed);
        EXPECT_TRUE(m_log.Has(szTrace)) << szTrace;
    }

    const CPaintedWindow parent({}, Image({8, 8}, kBlack));
    for (const char* szCall : {"rux_create_viewer", "viewer.init", "viewer.start"}) {
        m_library.answers = {{szCall, -8}};
        EXPECT_EQ(m_content.CreateASView(parent.Handle(), nullptr, m_pView.Put()), kFailed);
    }
    EXPECT_EQ(m_log.Count("ruxret = -8."), 3U);
    EXPECT_EQ(m_content.CreateASView(nullptr, nullptr, m_pView.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("CASView::Init() NULL == hWnd!"));
}

TEST_F(ScriptedLibraryTest, StartAndStopMapTheLibrarysResults)
{
    const std::tuple<ruxret, uint32_t, const char*> cases[] = {{-1, 0x80010001, "ruxret = rux_error."},
                                                               {-3, 0x80010002, "ruxret = rux_invalid_role."},
                                                               {-4, 0x80010003, "ruxret = rux_fail_to_call_host."},
                                                               {-2, kFailed, "start failed! ruxret = -2."},
                                                               {0, kOk, "ulUserid = 1,ulFramePerSec = 5,bPaused = 0."},
                                                               {-1, kOk, "already started!"}};
    for (const auto& [answer, ulResult, szTrace] : cases) {
        m_library.answers["start"] = answer;
        EXPECT_EQ(Capturer().Start(1, 5, false), ulResult);
        EXPECT_TRUE(m_log.Has(szTrace)) << szTrace;
    }

    m_library.calls.clear();
    for (const auto& [answer, result] : {std::pair{-1, kFailed}, {0, kOk}, {-1, kOk}}) {
        m_library.answers["stop"] = answer;
        EXPECT_EQ(Capturer().Stop(), result);
    }
    EXPECT_EQ(m_library.calls, (Strings{"stop", "stop"}));
}

TEST_F(ScriptedLibraryTest, RefusalsAreTracedAndLeaveTheObjectsUsable)
{
    for (const uint32_t st : {kShareData, kShareWifiDevice, kShareWiredDevice}) {
        const ASShareInfo info{.st = st};
        EXPECT_EQ(Capturer().Share(&info), kFailed);
    }
    for (const uint32_t st : {uint32_t{kShareDevice}, 8U}) {
        const ASShareInfo info{.st = st};
        EXPECT_EQ(Capturer().Share(&info), kInvalidArgument);
    }
    m_library.answers["set_caps"] = rux_error;
    EXPECT_EQ(Capturer().SetFilterObject(2, kFilterWindow, this), kFailed);
    EXPECT_TRUE(m_library.filter.mode == 0 && m_library.filter.type == rux_filter_window &&
                m_library.filter.obj == this);
    EXPECT_EQ(Capturer().Pause(), kFailed);
    EXPECT_EQ(Capturer<IASAnnoter>().Anno_Start(1, 1, "", 0, 0, nullptr), kFailed);
    EXPECT_FALSE(Query<IASCapturer_Misc>(m_pCapturer));

    int32_t mode = -1;
    EXPECT_EQ(View<IASViewExtension>().SetInteractiveMode(kInteractiveRemoteControl), kFailed);
    View<IASViewExtension>().GetInteractiveMode(&mode);
    EXPECT_EQ(mode, kInteractiveViewOnly);
    EXPECT_EQ(View<IASAnnoter>().Anno_Start(1, 1, "", 0, 0, nullptr), kFailed);

    for (const char* szTrace :
         {"share_data failed!", "share_wired_device failed!.", "Share() NULL == info.device.",
          "unknown info.st! info.st = 8.", "SetFilterObject() unknown mode = 2.",
          "SetFilterObject() m_pruxcapturer->set_caps failed!", "Pause() m_pruxcapturer->pause failed!",
          "get_annotation() failed: NULL == m_pruxanno.", "CASView::SetInteractiveMode() CreateControlObject failed!",
          "CASAnnoter::CreateAnnoObject() NULL == _asAnnoter."})
        EXPECT_TRUE(m_log.Has(szTrace)) << szTrace;
}

TEST_F(ScriptedLibraryTest, SharingMessagesReachTheObserver)
{
    const uint32_t ulDetail = 5;
    for (uint32_t ulMsg = 249; ulMsg <= 262; ++ulMsg)
        Message(ulMsg, 0x42, &ulDetail);
    Message(259, 1);
    EXPECT_EQ(m_sharer.events.All(),
              (Strings{"init 0", "state 66", "raised 2", "cleared 2", "gone", "error 66 5", "paused 1", "error 1 0"}));
    EXPECT_EQ(m_log.Count("undefined msg!"), 6U);
}

TEST_F(ScriptedLibraryTest, ThePlayerWaitsForTheLibrarysReport)
{
    IASControlPlayer& player = Capturer<IASControlPlayer>();
    Message(rux_msg_init_result, 1);
    EXPECT_EQ(player.CreateControlPlayer(nullptr), kFailed);
    Message(rux_msg_init_result, 0);
    for (const char* szCall : {"get_control_player", "player.create"}) {
        m_library.answers = {{szCall, rux_error}};
        EXPECT_EQ(player.CreateControlPlayer(nullptr), kFailed);
        EXPECT_EQ(player.StartControlPlayer(), kFailed);
    }
    m_library.answers.clear();
    EXPECT_EQ(player.CreateControlPlayer(nullptr), kOk);
    EXPECT_EQ(player.CreateControlPlayer(nullptr), kFailed);

    Capturer().Start(1, 5, false);
    Capturer<IASCapturer_MirrorServer>().MirrorServerCreate(nullptr);
    m_library.calls.clear();
    m_pCapturer.Reset();
    EXPECT_EQ(m_library.calls,
              (Strings{"player.destroy", "stop", "stop_ms", "destroy_ms", "queryinterface", "clear_sink", "uninit"}));
}

TEST_F(ScriptedLibraryTest, MalformedMirroringMessagesAreDropped)
{
    IASCapturer_MirrorServer& server = Capturer<IASCapturer_MirrorServer>();
    m_library.answers["set_window_style"] = rux_error;
    EXPECT_EQ(server.MirrorServerCreate(&m_viewer), kFailed);
    EXPECT_EQ(m_library.calls.back(), "destroy_ms");
    EXPECT_EQ(server.MirrorServerStop(), kFailed);
    m_library.answers.clear();
    EXPECT_EQ(server.MirrorServerCreate(&m_sharer), kOk);
    EXPECT_EQ(server.MirrorServerCreate(&m_viewer), kOk);

    const uint32_t zeros[64] = {};
    for (const auto& [ulMsg, ulLen] : {std::pair{21, 255}, {23, 3}, {23, 4}, {24, 0}, {27, 0}, {24, 4}})
        m_library.pMirrorSink->on_ms_message(ulMsg, zeros, ulLen);
    EXPECT_EQ(m_sharer.events.All(), Strings{"disconnected 0"});
    for (const char* szTrace : {"invalid len of ms_msg_service_published msg!  len = 255.",
                                "ms_msg_device_connected msg unknown type!  type = 0.", "undefined msg!  msg = 27."})
        EXPECT_TRUE(m_log.Has(szTrace)) << szTrace;
}

} // namespace
} // namespace vantu
