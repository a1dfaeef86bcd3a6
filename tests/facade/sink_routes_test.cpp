// Events that are hard or impossible to provoke, raised on the units by hand and followed to the sink's slots.
#include "facade/scripted_fixture.h"
#include "facade/support/raw_calls.h"
#include "veneer/sharing/capture_unit.h"
#include "veneer/sharing/view_unit.h"

#include <numeric>

namespace vantu::test {
namespace {

// The tests expect this value back from the events they raise, so a unit that drops the sink's
// result and returns one of its own is caught.
constexpr auto kAnswer = static_cast<KvResult>(77);
// The receive channels below are created with this number, and their pane events must carry it as
// the cookie, where a capture or a view puts its handle.
constexpr uint32_t kSSRC = 0xABCDE;

// Makes a pointer out of a small number, so that a pointer parameter can take its place in the run
// 1, 2, 3 and be compared as a plain word on arrival. Such a pointer may only be passed on, as
// nothing lies at that address.
template <class T>
T* Address(uintptr_t value)
{
    return reinterpret_cast<T*>(value);
}

// Gives a test one sharing engine whose events end in m_sink. A test raises events on a handle or
// on a callback kept by the scripted content, then ExpectRun or ExpectPaneRenderer takes the
// recorded calls and compares slot, cookie and values.
class SinkRoutesTest : public ScriptedFacadeTest
{
protected:
    // A constructor can't hold ASSERT_OK, which returns from the function, so a failure here is
    // only recorded.
    SinkRoutesTest() { EXPECT_OK(m_veneer.CreateASEngine(m_sink.AsSink(), &m_pEngine)); }
    // This body runs before the members are destroyed, so m_sink still exists while the engine
    // goes down.
    ~SinkRoutesTest() override { m_veneer.DestroyASEngine(m_pEngine); }

    // The events were raised with the values 1, 2, 3 and so on, and must have arrived in consecutive slots.
    void ExpectRun(std::initializer_list<KvResult> results, size_t nFirstSlot, const void* hCookie)
    {
        // Take also empties the record, so a second run in the same test counts only its own
        // events.
        const std::vector<SinkCall> calls = m_sink.Take();
        // The loop uses one index for both lists, so unequal lengths have to end the check here.
        // The ASSERT leaves this helper only, and the test itself goes on.
        ASSERT_EQ(calls.size(), results.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            // The arrived values are copied just for their count, and iota then overwrites them.
            // OnAnnoData(1, p2, 3, 4) must therefore arrive as {1, 2, 3, 4}, while an event
            // without values leaves iota nothing to fill.
            SinkCall expected{nFirstSlot + i, reinterpret_cast<uintptr_t>(hCookie), calls[i].values};
            std::iota(expected.values.begin(), expected.values.end(), 1);
            EXPECT_TRUE(calls[i] == expected && results.begin()[i] == kAnswer) << "slot " << expected.nSlot;
        }
    }

    // Serves the data and the video receive channel, whose pane operations have the same names.
    // The caller creates hChannel with kSSRC and must not use it afterwards, since it is destroyed
    // at the end.
    template <class Facade, class Handle>
    void ExpectPaneRenderer(Facade& recv, Handle hChannel, size_t nFirstSlot)
    {
        // Doubles each step on purpose: the second pause and the second resume change nothing, but
        // must still succeed.
        const auto pauseAndResumeTwice = [&](bool bConnected) {
            for (const bool bResume : {false, false, true, true}) {
                EXPECT_OK(bResume ? recv.ResumeASData2PaneClientLiteCB(hChannel)
                                  : recv.PauseASData2PaneClientLiteCB(hChannel));
                // The state of the renderer is looked at only once the channel is connected. The
                // repeated step must leave it as the first one did.
                EXPECT_TRUE(!bConnected || IsPaneRendererFed() == bResume);
            }
        };
        // The counts below are exact, so messages from an earlier channel in the same test have to
        // go first.
        m_log.Clear();
        pauseAndResumeTwice(false);
        ASSERT_OK(recv.EnableASData2PaneClientLiteCB(hChannel, true));
        pauseAndResumeTwice(true);
        // The four come from the round before enabling, where pause and resume return success but
        // log that nothing is enabled. The round after it adds none of these, just one message for
        // its second pause and one for its second resume.
        EXPECT_EQ(m_log.Count("PaneClientLiteCB() not enable."), 4U);
        EXPECT_EQ(m_log.Count("_Unit::PauseASData2PaneClientLiteCB() already paused."), 1U);
        EXPECT_EQ(m_log.Count("_Unit::ResumeASData2PaneClientLiteCB() not pause."), 1U);

        IASPaneClientLiteRenderCallback& callback = *m_content.pPaneCallback;
        EXPECT_EQ(callback.OnPaneCallback1(1, 2, 3, 4, 5, 6), kAnswer);
        // One callback becomes two sink calls here: the first three values go to the second slot
        // and the fourth goes alone to the third slot, the same one that OnPaneCallback3 uses.
        // Three callbacks thus leave four calls.
        EXPECT_EQ(callback.OnPaneCallback2(1, 2, 3, 4), kAnswer);
        EXPECT_EQ(callback.OnPaneCallback3(5), kAnswer);
        EXPECT_TRUE(m_sink.Take() == (std::vector<SinkCall>{{nFirstSlot, kSSRC, {1, 2, 3, 4, 5, 6}},
                                                            {nFirstSlot + 1, kSSRC, {1, 2, 3}},
                                                            {nFirstSlot + 2, kSSRC, {4}},
                                                            {nFirstSlot + 2, kSSRC, {5}}}));
        EXPECT_OK(recv.DestroyRecvChannel(hChannel));
    }

    // Probes from outside whether somebody holds the input of the pane renderer. If Lock reports
    // kInputOwned, the probe took nothing and must not unlock. Otherwise Unlock gives back what
    // the probe just took, and its kOk means that the input was free, so not fed.
    bool IsPaneRendererFed() const
    {
        const auto pGuard = Query<IASInputGuard>(m_content.pPaneRenderer);
        return pGuard->Lock() == kInputOwned || pGuard->Unlock() != kOk;
    }

    CRawSink<ASEngineSink> m_sink{kAnswer};
    ASEngine* m_pEngine = nullptr;
};

TEST_F(SinkRoutesTest, ACapturesAndAViewsEventsCarryTheirHandle)
{
    // Named after their values: p1 stands where a run needs 1 and p2 where it needs 2.
    const auto* p1 = Address<const char>(1);
    const auto* p2 = Address<const char>(2);
    ASCaptureHandle hCapture = nullptr;
    ASSERT_OK(m_pEngine->GetASCapture()->CreateCapture(false, &hCapture));
    // The handle is itself the object that takes the events, so converting it to one of its bases
    // is enough to raise them as the capture library would.
    IASCapturerObserver_RealTime& observer = *hCapture;
    IASAnnoSink& annotation = *hCapture;
    IASControlPlayerSink& player = *hCapture;
    IASCapturer_MirrorServerSink& server = *hCapture;
    // A braced list is evaluated from left to right, so the order written here is the order of
    // arrival. The 19 events must fill slots 22 to 40, and moving one breaks the match for its
    // neighbours too.
    ExpectRun(
        {observer.OnInitCapturer(1), observer.OnSharingMsg251(1), observer.OnSharingMsg253(1),
         observer.OnSharingMsg254(1), observer.OnSharingMsg256(), observer.OnDeviceInfo(1, 2, 3, 4, Address<ASRgn>(5)),
         observer.OnSharingMsg259(1, 2), observer.OnSharingMsg261(1), observer.OnCapturedDataEvent(1, 2),
         annotation.OnAnnoData(1, p2, 3, 4), annotation.OnAnnoMessage(1, 2, 3), player.OnControlPlayerEvent(p1, 2),
         server.OnMsMessage20(), server.OnServicePublished(p1, 2, Address<char>(3), 4), server.OnMsMessage22(p1, 2),
         server.OnDeviceConnected(1), server.OnDeviceDisconnected(1), server.OnMsMessage25(), server.OnMsMessage26()},
        22, hCapture);
    EXPECT_OK(m_pEngine->GetASCapture()->DestroyCapture(hCapture));

    ASViewHandle hView = nullptr;
    ASSERT_OK(m_pEngine->GetASView()->CreateView(nullptr, &hView));
    IASAnnoSink& viewAnnotation = *hView;
    // The four events of the view must fill slots 0 to 3, with the view's handle as the cookie.
    ExpectRun({static_cast<IASViewObserver*>(hView)->OnViewEvent(1, 2),
               static_cast<IASControlSink*>(hView)->OnControlEvent(p1, 2, 3), viewAnnotation.OnAnnoData(1, p2, 3, 4),
               viewAnnotation.OnAnnoMessage(1, 2, 3)},
              0, hView);
    EXPECT_OK(m_pEngine->GetASView()->DestroyView(hView));
}

TEST_F(SinkRoutesTest, APaneRendererWouldPauseResumeAndReport)
{
    ASRecvHandle hData = nullptr;
    ASSERT_OK(m_pEngine->GetASRecvChannel()->CreateRecvChannel(kSSRC, 0, false, &hData));
    // The three pane slots of a data channel are 51 to 53, those of a video channel further down
    // are 57 to 59.
    ExpectPaneRenderer(*m_pEngine->GetASRecvChannel(), hData, 51);

    ASVideoRecvHandle hVideo = nullptr;
    ASSERT_OK(m_pEngine->GetASVideoRecvChannel()->CreateRecvChannel(kSSRC, 0, &hVideo));
    ExpectPaneRenderer(*m_pEngine->GetASVideoRecvChannel(), hVideo, 57);
}

TEST_F(SinkRoutesTest, ARoboticStandsStatusWouldArriveInverted)
{
    CRawSink<VideoEngineSink> sink;
    VideoEngine* pEngine = nullptr;
    VideoCaptureHandle hCapture = nullptr;
    ASSERT_OK(m_veneer.CreateVideoEngine(sink.AsSink(), &pEngine));
    VideoCapture& capture = *pEngine->GetVideoCapture();
    IVideoCapDevice* const hDevice = HandOut(capture, MakeComponent<CFakeDevice>());
    ASSERT_OK(capture.CreateCapture(hDevice, nullptr, 30, &hCapture));
    // The device is given back while the capture still exists, and the capture must go on working
    // without it.
    EXPECT_OK(capture.DestroyDevice(hDevice));
    // The stand can't be created here, yet the sink offered for it stays reachable as
    // m_content.pStandSink, which is how the status gets raised below.
    EXPECT_EQ(capture.VideoCameraPTZFCreate(hCapture, kPTZFThroughRoboticStand, nullptr), kFailed);
    EXPECT_TRUE(m_log.Has("InitVideoCameraPTZF() m_pContent->CreateKUBIControl failed! sr = 0x80000004."));

    m_content.pStandSink->OnKUBIDeviceStatus(0);
    // A status of 0 must arrive as 1 and any other as 0. With 5 a plain subtraction from 1 would
    // show, as it gives -4.
    m_content.pStandSink->OnKUBIDeviceStatus(5);
    const auto cookie = reinterpret_cast<uintptr_t>(hCapture);
    EXPECT_TRUE(sink.Take() == (std::vector<SinkCall>{{2, cookie, {1}}, {2, cookie, {0}}}));
    EXPECT_OK(capture.DestroyCapture(hCapture));
    EXPECT_OK(m_veneer.DestroyVideoEngine(pEngine));
}

// A host's sink that destroys a capture or a view, or their engine, from inside one of their events, which come on
// the threads of the capture library and of the view. Every Destroy is refused, and one from outside works after.
TEST_F(SinkRoutesTest, NoSinkOfACaptureOrAViewDestroysItOrItsEngine)
{
    // This test has an engine of its own, apart from the fixture's, because its sink tries to
    // destroy the engine that raised the event.
    CRawSink<ASEngineSink> sink;
    ASEngine* pEngine = nullptr;
    ASCaptureHandle hCapture = nullptr;
    ASViewHandle hView = nullptr;
    std::vector<std::pair<KvResult, KvResult>> outcomes;
    sink.OnCall([&](const SinkCall& call, std::span<const uintptr_t>) {
        ASEngine& engine = *pEngine;
        // The cookie tells which handle raised the event, so that the sink tries to destroy that
        // very handle and not the other one.
        const KvResult handle = call.cookie == reinterpret_cast<uintptr_t>(hCapture)
                                    ? engine.GetASCapture()->DestroyCapture(hCapture)
                                    : engine.GetASView()->DestroyView(hView);
        outcomes.emplace_back(handle, m_veneer.DestroyASEngine(pEngine));
    });
    ASSERT_OK(m_veneer.CreateASEngine(sink.AsSink(), &pEngine));
    ASSERT_OK(pEngine->GetASCapture()->CreateCapture(false, &hCapture));
    ASSERT_OK(pEngine->GetASView()->CreateView(nullptr, &hView));

    const auto* p1 = Address<const char>(1);
    IASCapturerObserver_RealTime& observer = *hCapture;
    IASAnnoSink& annotation = *hCapture;
    IASControlPlayerSink& player = *hCapture;
    IASCapturer_MirrorServerSink& server = *hCapture;
    IASAnnoSink& viewAnnotation = *hView;
    // Only the number of results is used. It gives the number of events raised, so an event that
    // never reached the sink leaves outcomes too short.
    const KvResult results[] = {observer.OnInitCapturer(1),
                                observer.OnSharingMsg251(1),
                                observer.OnSharingMsg253(1),
                                observer.OnSharingMsg254(1),
                                observer.OnSharingMsg256(),
                                observer.OnDeviceInfo(1, 2, 3, 4, nullptr),
                                observer.OnSharingMsg259(1, 2),
                                observer.OnSharingMsg261(1),
                                observer.OnCapturedDataEvent(1, 2),
                                annotation.OnAnnoData(1, p1, 1, 4),
                                annotation.OnAnnoMessage(1, 2, 3),
                                player.OnControlPlayerEvent(p1, 1),
                                server.OnMsMessage20(),
                                server.OnServicePublished(p1, 1, p1, 1),
                                server.OnMsMessage22(p1, 1),
                                server.OnDeviceConnected(1),
                                server.OnDeviceDisconnected(1),
                                server.OnMsMessage25(),
                                server.OnMsMessage26(),
                                static_cast<IASViewObserver*>(hView)->OnViewEvent(1, 2),
                                static_cast<IASControlSink*>(hView)->OnControlEvent(p1, 1, 3),
                                viewAnnotation.OnAnnoData(1, p1, 1, 4),
                                viewAnnotation.OnAnnoMessage(1, 2, 3)};
    ASSERT_EQ(outcomes.size(), std::size(results));
    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i], std::pair(kFailed, kFailed)) << "event " << i;
    // The capture raised 19 events and the view 4. Their sum is the 23 attempts on the engine,
    // since the sink tries both in each event.
    EXPECT_EQ(m_log.Count("CVeneer_ASCapture::DestroyCapture() called from inside a sink of the same handle!"), 19U);
    EXPECT_EQ(m_log.Count("CVeneer_ASView::DestroyView() called from inside a sink of the same handle!"), 4U);
    EXPECT_EQ(m_log.Count("CVeneer::DestroyASEngine() called from inside a sink that the engine raised!"), 23U);

    EXPECT_OK(pEngine->GetASCapture()->DestroyCapture(hCapture));
    EXPECT_OK(pEngine->GetASView()->DestroyView(hView));
    EXPECT_OK(m_veneer.DestroyASEngine(pEngine));
}

// The same for a camera's capture, whose frames come on the capturer's thread and its stand's status on the stand's.
TEST_F(SinkRoutesTest, NoSinkOfACameraCaptureDestroysItOrItsEngine)
{
    CRawSink<VideoEngineSink> sink;
    VideoEngine* pEngine = nullptr;
    VideoCaptureHandle hCapture = nullptr;
    std::vector<std::pair<KvResult, KvResult>> outcomes;
    sink.OnCall([&](const SinkCall&, std::span<const uintptr_t>) {
        // The two arguments may be evaluated in either order, which makes no difference while both
        // calls are refused.
        outcomes.emplace_back(pEngine->GetVideoCapture()->DestroyCapture(hCapture),
                              m_veneer.DestroyVideoEngine(pEngine));
    });
    ASSERT_OK(m_veneer.CreateVideoEngine(sink.AsSink(), &pEngine));
    VideoCapture& capture = *pEngine->GetVideoCapture();
    IVideoCapDevice* const hDevice = HandOut(capture, MakeComponent<CFakeDevice>());
    ASSERT_OK(capture.CreateCapture(hDevice, nullptr, 30, &hCapture));
    EXPECT_OK(capture.DestroyDevice(hDevice));
    // Without this the delivered frame would not come to the sink, and only the stand's status
    // would be left.
    ASSERT_OK(capture.EnableVideoDataCB(hCapture, 1));
    EXPECT_EQ(capture.VideoCameraPTZFCreate(hCapture, kPTZFThroughRoboticStand, nullptr), kFailed);

    // One frame and one status make two events, hence two outcomes and a count of 2 for both
    // messages. The outcomes are read right after without a lock, which relies on both events
    // being raised before these calls return.
    m_content.pCapturer->Deliver(MakeFrame({vtI420, 64, 48}));
    m_content.pStandSink->OnKUBIDeviceStatus(0);
    EXPECT_TRUE(outcomes == (std::vector{std::pair(kFailed, kFailed), std::pair(kFailed, kFailed)}));
    EXPECT_EQ(m_log.Count("CVeneer_VideoCapture::DestroyCapture() called from inside a sink of the same handle!"), 2U);
    EXPECT_EQ(m_log.Count("CVeneer::DestroyVideoEngine() called from inside a sink that the engine raised!"), 2U);

    EXPECT_OK(capture.DestroyCapture(hCapture));
    EXPECT_OK(m_veneer.DestroyVideoEngine(pEngine));
}

} // namespace
} // namespace vantu::test
