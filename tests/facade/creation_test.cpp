// Engines and handles that cannot be made, and optional elements that are switched.
#include "facade/scripted_fixture.h"

namespace vantu::test {
namespace {

using Texts = std::vector<std::string>;

// Drives the facades against scripted content that refuses one creation at a time, and checks the
// result, the trace and that nothing made before the refusal stays behind. The helpers build on
// each other: ExpectRefusals walks the refusals of one call, ExpectNoHandle adds a handle that
// must come out null, and ExpectSwitch adds an element that is turned on and off. They share the
// fixture's m_content, whose nCreationsLeft sets how many creations still succeed, and m_log,
// which holds the traces. The lists of names have to follow the order in which the code under test
// creates.
class CreationTest : public ScriptedFacadeTest
{
protected:
    // Refuses each of the action's creations in turn. `creations` are the traces that they must leave.
    void ExpectRefusals(const std::string& strSite, const Texts& creations, const std::function<KvResult()>& action,
                        KvResult expected = CScriptedContent::kRefusal)
    {
        // Round i lets i creations succeed and refuses the next, so the trace must name
        // creations[i]. With {"Init", "CreateVideoSession"}, round 0 refuses Init, and round 1
        // lets it pass and refuses the session. A name may stand twice, as CreateVideoTee does for
        // a receive channel; the Clear keeps the trace of one round from answering for another.
        for (size_t i = 0; i < creations.size(); ++i) {
            m_log.Clear();
            m_content.nCreationsLeft = i;
            // `expected` is only what the host gets. A caller may pass kFailed for it, but the
            // trace must still carry the code of the refusal.
            EXPECT_EQ(action(), expected) << strSite << creations[i];
            EXPECT_TRUE(m_log.Has(strSite + "() m_pContent->" + creations[i] + " failed! sr = 0x80001234."))
                << strSite << creations[i] << '\n'
                << m_log.Errors();
            EXPECT_EQ(m_log.Leaks(), "");
        }
    }

    // The same for a handle, which must come out null after the facade's own trace.
    template <class Handle, class Facade, class Create, class... Args>
    void ExpectNoHandle(const std::string& strClass, const char* szCreate, const Texts& creations, Facade* pFacade,
                        Create create, Args... args)
    {
        ExpectRefusals(strClass + "_Unit::Init", creations, [&] {
            // Starts out as a value that is not null, so that the check below holds only if the
            // create writes the null itself. The pointer is not followed here.
            auto handle = reinterpret_cast<Handle>(this);
            const KvResult result = (pFacade->*create)(args..., &handle);
            EXPECT_EQ(handle, nullptr);
            EXPECT_TRUE(m_log.Has(strClass + "::" + szCreate + "() pUnit->Init failed! vr = 0x80001234."));
            return result;
        });
    }

    // The element has to be off on entry, since set(1) creates nothing when it is on. The refused
    // set(1) comes first and must leave it off, or the first 0 below would not count as already
    // disabled. ExpectRefusals has also cleared the log, so the counts start from zero.
    void ExpectSwitch(const std::string& strSite, const char* szCreation, const std::function<KvResult(uint8_t)>& set)
    {
        ExpectRefusals(strSite, {szCreation}, [&] { return set(1); });
        // Only 1 turns the element on. Step by step: 0 finds it off (disabled once), 1 turns it
        // on, 1 finds it on (enabled once), 2 turns it off, 0 finds it off (disabled twice). If 2
        // meant on, the two counts would be the other way round.
        for (const uint8_t bValue : {0, 1, 1, 2, 0})
            EXPECT_OK(set(bValue)) << strSite;
        EXPECT_EQ(m_log.Count(strSite + "() already enabled."), 1U) << strSite;
        EXPECT_EQ(m_log.Count(strSite + "() already disabled."), 2U) << strSite;
    }
};

TEST_F(CreationTest, AnEngineThatCannotStartLeavesNothingBehind)
{
    VideoEngine* pVideo = nullptr;
    VideoEngine2* pRoom = nullptr;
    ASEngine* pSharing = nullptr;
    // The engine calls give kFailed instead of the refusal's own code, hence the last argument. In
    // round 1 an Init that has succeeded must be undone again.
    ExpectRefusals(
        "CVeneer_VideoEngine::Init", {"Init", "CreateVideoSession"},
        [&] { return m_veneer.CreateVideoEngine(nullptr, &pVideo); }, kFailed);
    ExpectRefusals(
        "CVeneer_VideoEngine2::Init", {"Init", "CreateVideoSession2"},
        [&] { return m_veneer.CreateVideoEngine2(nullptr, &pRoom); }, kFailed);
    ExpectRefusals(
        "CVeneer_ASEngine::Init", {"Init", "CreateASSession"},
        [&] { return m_veneer.CreateASEngine(nullptr, &pSharing); }, kFailed);
    EXPECT_TRUE(!pVideo && !pRoom && !pSharing);
    EXPECT_EQ(m_veneer.CreateVideoEngine(nullptr, nullptr), kInvalidArgument);
    // An Init that a failed engine had not undone would let this Uninit succeed, so a result other
    // than kOk shows that none is left.
    EXPECT_NE(m_content.Uninit(), kOk) << "no count may be left";
}

TEST_F(CreationTest, OnlyTheLastEngineEndsTheServicesAndReportsWhatIsLeft)
{
    VideoEngine* pVideo = nullptr;
    ASEngine* pSharing = nullptr;
    IStillImageSource* hForgotten = nullptr;
    // A 2 by 2 picture in I420 takes 4 bytes of Y and 1 each of U and V, hence 6.
    const uint8_t image[6] = {};
    const VideoFormat format{vtI420, 2, 2};
    ASSERT_OK(m_veneer.CreateVideoEngine(nullptr, &pVideo));
    ASSERT_OK(m_veneer.CreateASEngine(nullptr, &pSharing));
    // Made by the host itself, so that no engine's teardown lets go of it.
    ASSERT_OK(m_content.CreateStillImageSource(image, &format, nullptr, 30, false, nullptr, &hForgotten));

    delete pVideo->GetVideoCapture(); // Any facade stands for its whole engine.
    // The sharing engine is still alive, so nothing is reported yet, although hForgotten is
    // already left over.
    EXPECT_EQ(m_log.Leaks(), "");
    EXPECT_OK(m_veneer.DestroyASEngine(pSharing));
    EXPECT_NE(m_log.Leaks(), "");
    hForgotten->Release();
    m_log.Clear();
}

TEST_F(CreationTest, VideoHandlesAndElementsReportEachFailure)
{
    CVideoHost host(m_veneer, 1);
    VideoCapture& capture = host.capture;
    IVideoCapDevice* const hCamera = HandOut(capture, MakeComponent<CFakeDevice>());
    ExpectNoHandle<VideoRecvHandle>(
        "CVeneer_VideoRecvChannel", "CreateRecvChannel",
        {"CreateVideoTee", "CreateVideoDirectionalCubicConverter", "CreateVideoCoordinator", "CreateVideoTee"},
        &host.recv, &VideoRecvChannel::CreateRecvChannel, 1, 0);

    VideoMixerHandle hMixer = nullptr;
    IVideoCapDeviceMaker* hMaker = nullptr;
    IVideoCapDevice* hDevice = nullptr;
    IHBLoginSource* hLogin = nullptr;
    uint32_t ulCount = 0;
    const std::string strFacade = "CVeneer_VideoCapture::";
    const Texts maker{"CreateVideoCapDeviceMaker"};
    ExpectRefusals("CVeneer_VideoMixer_Unit::Init", {"CreateVideoMixer"},
                   [&] { return capture.VideoMixer_Create(&hMixer); });
    ExpectRefusals(strFacade + "CreateDeviceMaker", maker, [&] { return capture.CreateDeviceMaker(&hMaker); });
    ExpectRefusals(strFacade + "CreateDevice", maker, [&] { return capture.CreateDevice(nullptr, 0, &hDevice); });
    ExpectRefusals(strFacade + "NumberOfCaptureDevices", maker,
                   [&] { return capture.NumberOfCaptureDevices(nullptr, &ulCount); });
    ExpectRefusals(strFacade + "StartDeviceDetection", {"CreateVideoCapDevicesNotifier"},
                   [&] { return capture.StartDeviceDetection(); });
    ExpectRefusals(strFacade + "HBLoginSource_Create", {"CreateHBLoginSource"},
                   [&] { return capture.HBLoginSource_Create(&hLogin); });

    // The frame counter traces under its own name and gives kFailed where the other two steps pass
    // the refusal on, so ExpectRefusals does not fit. The three texts differ, so the log need not
    // be cleared between the rounds.
    const std::pair<const char*, KvResult> captureSteps[] = {
        {"CFrameCounter::Init() pContent->CreateVideoDataGrabber failed!", kFailed},
        {"Init() m_pContent->CreateVideoCapturer failed!", CScriptedContent::kRefusal},
        {"Init() m_pContent->CreateVideoTee failed!", CScriptedContent::kRefusal}};
    const std::string strUnit = "CVeneer_VideoCapture_Unit::";
    for (size_t i = 0; const auto& [szTrace, expected] : captureSteps) {
        m_content.nCreationsLeft = i++;
        EXPECT_EQ(capture.CreateCapture(hCamera, nullptr, 30, &host.hCapture), expected);
        EXPECT_TRUE(m_log.Has(strUnit + szTrace)) << szTrace;
    }

    host.OpenCamera(hCamera);
    EXPECT_OK(capture.DestroyDevice(hCamera));
    host.Watch(host);
    // The switch test of this callback at the end needs it to be off.
    EXPECT_OK(host.recv.EnableVideoDataCB(host.hReceiver, false));
    ExpectRefusals(strUnit + "BackgroundExtract_Add", {"CreateVideoBackgroundExtractor"},
                   [&] { return capture.BackgroundExtract_Add(host.hCapture); });
    ExpectSwitch(strUnit + "EnableFaceBeautification", "CreateVideoFaceBeautifier",
                 [&](uint8_t b) { return capture.EnableFaceBeautification(host.hCapture, b); });
    ExpectSwitch(strUnit + "EnableVideoDataCB", "CreateVideoDataGrabber",
                 [&](uint8_t b) { return capture.EnableVideoDataCB(host.hCapture, b); });
    ExpectSwitch("CVeneer_VideoRecvChannel_Unit::EnableVideoDataCB", "CreateVideoDataGrabber",
                 [&](uint8_t b) { return host.recv.EnableVideoDataCB(host.hReceiver, b); });
}

TEST_F(CreationTest, TheSessionRefusesASecondSenderAndASecondChannelOfOneSsrc)
{
    CVideoHost host(m_veneer, 1);
    host.CreateSender();
    host.Watch(host);
    VideoSendHandle hSender = nullptr;
    VideoParseHandle hParser = nullptr;
    // SSRC 2 is new to the session, so this refusal is about a second sender; the parse channel
    // asks for SSRC 1 again. No creation is scripted to fail in this test: kFailed, traced as
    // 0x80000001, comes from the session.
    EXPECT_EQ(host.send.CreateSendChannel(2, 0, &hSender), kFailed);
    EXPECT_EQ(host.parse.CreateParseChannel(1, &hParser), kFailed);
    EXPECT_TRUE(
        m_log.Has("CVeneer_VideoSendChannel_Unit::Init() pSession->CreateVideoSendChannel failed! sr = 0x80000001."));
    EXPECT_TRUE(m_log.Has("CVeneer_VideoParseChannel::CreateParseChannel() pUnit->Init failed! vr = 0x80000001."));
}

TEST_F(CreationTest, SharingHandlesAndElementsReportEachFailure)
{
    ASEngine* pEngine = nullptr;
    ASSERT_OK(m_veneer.CreateASEngine(nullptr, &pEngine));
    ASRecvChannel& recv = *pEngine->GetASRecvChannel();
    ASVideoParseChannel& parse = *pEngine->GetASVideoParseChannel();
    const Texts pipeline{"CreateASTee", "CreateASCoordinator", "CreateASTee"};
    ExpectNoHandle<ASRecvHandle>("CVeneer_ASRecvChannel", "CreateRecvChannel", pipeline, &recv,
                                 &ASRecvChannel::CreateRecvChannel, 1, 0, false);
    ExpectNoHandle<ASVideoRecvHandle>("CVeneer_ASVideoRecvChannel", "CreateRecvChannel", pipeline,
                                      pEngine->GetASVideoRecvChannel(), &ASVideoRecvChannel::CreateRecvChannel, 1, 0);
    ExpectNoHandle<ASCaptureHandle>("CVeneer_ASCapture", "CreateCapture", {"CreateASCapturer"}, pEngine->GetASCapture(),
                                    &ASCapture::CreateCapture, false);
    ExpectNoHandle<ASViewHandle>("CVeneer_ASView", "CreateView", {"CreateASView"}, pEngine->GetASView(),
                                 &ASView::CreateView, nullptr);

    ASRecvHandle hReceiver = nullptr;
    ASVideoParseHandle hParser = nullptr;
    ASSERT_OK(recv.CreateRecvChannel(1, 0, false, &hReceiver));
    ASSERT_OK(parse.CreateParseChannel(2, &hParser));
    ExpectSwitch("CVeneer_ASRecvChannel_Unit::EnableASDataCB", "CreateASDataGrabber",
                 [&](uint8_t b) { return recv.EnableASDataCB(hReceiver, b); });
    ExpectSwitch("CVeneer_ASRecvChannel_Unit::EnableASData2PaneClientLiteCB", "CreateASPaneClientLiteRender",
                 [&](uint8_t b) { return recv.EnableASData2PaneClientLiteCB(hReceiver, b); });
    ExpectSwitch("CVeneer_ASVideoParseChannel_Unit::EnableASCursorDataCB", "CreateASDataGrabber",
                 [&](uint8_t b) { return parse.EnableASCursorDataCB(hParser, b); });

    EXPECT_OK(recv.DestroyRecvChannel(hReceiver));
    EXPECT_OK(parse.DestroyParseChannel(hParser));
    EXPECT_OK(m_veneer.DestroyASEngine(pEngine));
}

} // namespace
} // namespace vantu::test
