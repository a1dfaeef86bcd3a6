// The binary interface of the real library, as a host without our headers meets it.
#include "facade/support/host.h"
#include "facade/support/raw_calls.h"
#include "support/wait.h"

#include <mutex>
#include <optional>

#ifdef _WIN32
#include "render/support/test_window.h"
#include "virtual_camera/virtual_camera.h"
#endif

namespace vantu::test {
namespace {

// Channels are created with this number, and their events are recognised by it as the cookie.
constexpr uint32_t kSSRC = 0x51EE7;

// Adds one virtual function behind those of Interface. The slot it gets tells how many slots
// Interface takes up. It is never instantiated, only asked for that slot.
template <class Interface>
struct Longer : Interface
{
    virtual void Beyond() = 0;
};

// Holds the table Slots<Interface> against the header: same order, same number of words per
// operation, same end. nDestructorSlots is what follows the last listed operation, 2 for the
// interfaces that Sweep gets and 0 for the sinks.
template <class Interface>
void ExpectHeaderAgrees(size_t nDestructorSlots)
{
    size_t nSlot = 0;
    for (const SlotEntry& entry : Slots<Interface>::entries) {
        // The counter moves with the table, so an entry in the wrong place shows up here by name,
        // before anything is called by number.
        EXPECT_EQ(entry.declaredSlot(), nSlot++) << entry.szName;
        EXPECT_EQ(entry.nDeclaredWords, entry.nWords) << entry.szName;
    }
    // Catches an operation that the header has at its end and the table lacks. With 10 entries and
    // 2 destructor slots Beyond must be in slot 12, and one unlisted operation would push it to
    // 13.
    EXPECT_EQ(DeclaredSlot<&Longer<Interface>::Beyond>(), nSlot + nDestructorSlots) << "after the last operation";
}

// Calls every slot with nothing but zeros.
template <class Interface>
void Sweep(void* pObject)
{
    // The calls below find their slot by counting entries, so the table is compared with the
    // header first.
    ExpectHeaderAgrees<Interface>(2);
    size_t nSlot = 0;
    for (const SlotEntry& entry : Slots<Interface>::entries) {
        const RawReturn outcome = CallSlotWith(pObject, nSlot++, {});
        // If the call can't tell how many words the function took off the stack, value_or puts in
        // the expected number and the comparison holds by itself. Otherwise a wrong parameter list
        // shows here.
        EXPECT_EQ(outcome.nWordsPopped.value_or(entry.nWords), entry.nWords) << entry.szName;
        // An operation that takes a handle has to refuse null with kInvalidArgument. For the
        // others any result will do, as long as the call comes back.
        EXPECT_TRUE(!entry.bTakesHandle || outcome.result == kInvalidArgument) << entry.szName;
    }
}

// Fetches a facade the way a host without headers does, by the number of its getter in the
// engine's table.
void* Facade(void* pEngine, size_t nGetter)
{
    using Getter = void*(MEMBER_CONVENTION*)(void*);
    // The first word of the object points to its table of functions. The object is passed again as
    // the argument, since a member function expects it there.
    return reinterpret_cast<Getter>((*static_cast<void***>(pEngine))[nGetter])(pEngine);
}

// Facades must be named in the order of the engine's getters, because the position in the list is
// used as the getter's slot.
template <class Engine, class... Facades>
void SweepEngine(void* pEngine)
{
    // The fold over the comma runs from left to right, so the first facade gets 0, the next 1 and
    // so on.
    size_t nGetter = 0;
    (..., Sweep<Facades>(Facade(pEngine, nGetter++)));
    Sweep<Engine>(pEngine);
}

// Checks that the slots from nFirst to nLast, both included, answer kNotImplemented. The handle is
// passed a second time to fill the next parameter with something other than null, because some
// reserved slots check a pointer first and would answer kInvalidArgument.
void ExpectReserved(void* pFacade, size_t nFirst, size_t nLast, void* handle)
{
    for (size_t nSlot = nFirst; nSlot <= nLast; ++nSlot)
        EXPECT_EQ(CallSlot(pFacade, nSlot, handle, handle), kNotImplemented) << nSlot;
}

// Holds three engines of one veneer as bare pointers, made and destroyed by slot number. The
// derived tests and those below reach the facades through Facade and the events through the two
// sinks.
class SlotsTest : public LoadedFacadeTest
{
protected:
    SlotsTest()
    {
        // In the veneer's table a creating slot is followed by the one that destroys: 0 and 1 for
        // video, 2 and 3 for the room, 4 and 5 for sharing. The room's engine is created without a
        // sink.
        EXPECT_OK(CallSlot(&m_veneer, 0, m_videoSink.AsSink(), &m_pVideo));
        EXPECT_OK(CallSlot(&m_veneer, 2, nullptr, &m_pRoom));
        EXPECT_OK(CallSlot(&m_veneer, 4, m_sharingSink.AsSink(), &m_pSharing));
    }

    ~SlotsTest() override
    {
        // The engines have to go in this body, while the sinks they report to are still members
        // that exist.
        EXPECT_OK(CallSlot(&m_veneer, 1, m_pVideo));
        EXPECT_OK(CallSlot(&m_veneer, 3, m_pRoom));
        EXPECT_OK(CallSlot(&m_veneer, 5, m_pSharing));
    }

#ifdef _WIN32
    // They outlast the engines, which let go of Direct3D in their own time.
    const CTestWindow m_rendererWindow{{64, 64}};
    const CTestWindow m_viewParent{{64, 64}};
#endif
    CRawSink<VideoEngineSink> m_videoSink;
    CRawSink<ASEngineSink> m_sharingSink;
    void* m_pVideo = nullptr;
    void* m_pRoom = nullptr;
    void* m_pSharing = nullptr;
};

TEST_F(SlotsTest, EveryOperationIsInItsPlaceTakesItsWordsAndRefusesANullHandle)
{
    Sweep<GVeneer>(&m_veneer);
    // The position in this list is the number that other tests give to Facade: VideoCapture is 5
    // here, and in the sharing engine ASView is 6 and ASCapture 7.
    SweepEngine<VideoEngine, VideoSendChannel, VideoRecvChannel, VideoParseChannel, VideoRenderer, VideoWallRenderer,
                VideoCapture>(m_pVideo);
    SweepEngine<VideoEngine2, VideoSendChannel2, VideoRecvChannel2>(m_pRoom);
    SweepEngine<ASEngine, ASSendChannel, ASRecvChannel, ASParseChannel, ASVideoRecvChannel, ASVideoSendChannel,
                ASVideoParseChannel, ASView, ASCapture>(m_pSharing);
    // A sink is implemented by the host, so there is no object of the library to call, and only
    // the header is compared.
    ExpectHeaderAgrees<VideoEngineSink>(0);
    ExpectHeaderAgrees<VideoEngine2Sink>(0);
    ExpectHeaderAgrees<ASEngineSink>(0);
}

TEST_F(SlotsTest, TheChannelsReservedSlotLiesBetweenTheFecSettingAndTheFrameTime)
{
    const struct
    {
        void* pFacade;
        // Between the SSRC and the address for the handle. They stay zero.
        size_t nCreationValues; // after the SSRC
        size_t nReserved;
    } channels[] = {{Facade(m_pVideo, 1), 1, 8},    {Facade(m_pVideo, 2), 0, 8},    {Facade(m_pSharing, 1), 2, 13},
                    {Facade(m_pSharing, 2), 0, 10}, {Facade(m_pSharing, 3), 1, 13}, {Facade(m_pSharing, 5), 0, 10}};
    for (const auto& [pFacade, nCreationValues, nReserved] : channels) {
        void* hChannel = nullptr;
        // The words start as zeros behind the SSRC. With two creation values the address of the
        // handle goes into word 3, with none into word 1.
        Words creation{kSSRC};
        creation[1 + nCreationValues] = reinterpret_cast<uintptr_t>(&hChannel);
        ASSERT_OK(CallSlotWith(pFacade, 0, creation).result);

        uint32_t bFec = 0;
        uint8_t uPayloadType = 0;
        uint32_t ulLastMs = 0;
        uint32_t ulNowMs = 0;
        // The neighbours on both sides pin the reserved slot down. With nReserved at 8, slot 6
        // sets the FEC values, 7 reads them back, 8 is reserved and 9 gives the frame time.
        EXPECT_OK(CallSlot(pFacade, nReserved - 2, hChannel, 1, 111));
        EXPECT_OK(CallSlot(pFacade, nReserved - 1, hChannel, &bFec, &uPayloadType));
        ExpectReserved(pFacade, nReserved, nReserved, hChannel);
        EXPECT_EQ(CallSlot(pFacade, nReserved + 1, hChannel, &ulLastMs, &ulNowMs), kNothingDone) << "no frame yet";
        EXPECT_TRUE(bFec == 1 && uPayloadType == 111);
        // The video receive channel of a share has a second reserved slot, 20, between two working
        // ones. The comparison needs the getter to return the same pointer on every call.
        if (pFacade == Facade(m_pSharing, 3)) {
            EXPECT_OK(CallSlot(pFacade, 19, hChannel, 0, 100));
            ExpectReserved(pFacade, 20, 20, hChannel);
            // A null pointer is enough to tell this slot from the reserved one before it, which
            // answers kNotImplemented.
            EXPECT_EQ(CallSlot(pFacade, 21, hChannel, nullptr), kInvalidArgument);
        }
        EXPECT_OK(CallSlot(pFacade, 1, hChannel));
    }
}

#ifdef _WIN32
TEST_F(SlotsTest, TheRenderersAndTheViewsOperationsEndInTheirReservedRuns)
{
    void* const pRenderer = Facade(m_pVideo, 3);
    void* handle = nullptr;
    uint32_t ulValue = 0;
    uint8_t mirrored[2] = {};
    ASSERT_OK(CallSlot(pRenderer, 0, m_rendererWindow.Handle(), &handle));
    // The two values differ so that a swap of the axes can't go unnoticed.
    EXPECT_OK(CallSlot(pRenderer, 13, handle, 1, 0));
    // Read from the renderer itself and not through another slot, so a facade that swapped both
    // ways would not pass.
    EXPECT_OK(static_cast<IVideoRenderer*>(handle)->GetMirroring(&mirrored[0], &mirrored[1]));
    EXPECT_TRUE(mirrored[0] == 0 && mirrored[1] == 1) << "the facade takes the Y axis first";
    EXPECT_OK(CallSlot(pRenderer, 20, handle, kRenderOnTaskWorker));
    EXPECT_OK(CallSlot(pRenderer, 21, handle, &ulValue));
    EXPECT_EQ(ulValue, kRenderOnTaskWorker);
    ExpectReserved(pRenderer, 22, 34, handle);
    // Slot 34 is in the reserved run just checked, yet it looks at its pointer first: null gives
    // kInvalidArgument, anything else kNotImplemented.
    EXPECT_EQ(CallSlot(pRenderer, 34, handle, nullptr), kInvalidArgument);
    EXPECT_OK(CallSlot(pRenderer, 1, handle));

    void* const pView = Facade(m_pSharing, 6);
    ASSERT_OK(CallSlot(pView, 0, m_viewParent.Handle(), &handle));
    // Set to a value that the call must replace. What it writes is left open, only that it writes.
    ulValue = UINT32_MAX;
    EXPECT_OK(CallSlot(pView, 52, handle, &ulValue));
    EXPECT_NE(ulValue, UINT32_MAX);
    ExpectReserved(pView, 53, 72, handle);
    // As with the renderer's last slot, a reserved slot refuses a null pointer before it says that
    // it is not implemented.
    EXPECT_EQ(CallSlot(pView, 54, handle, nullptr), kInvalidArgument);
    EXPECT_OK(CallSlot(pView, 1, handle));
}

TEST_F(SlotsTest, AShareReachesTheSinksSlotsWithItsCookies)
{
    void* const pSend = Facade(m_pSharing, 0);
    void* const pCapture = Facade(m_pSharing, 7);
    void* hSender = nullptr;
    void* hCapture = nullptr;
    const uint32_t ulSubscribers = 0x010000;
    const ASShareInfo source{.st = kShareFrame, .rgnFrame = {0, 0, 160, 96}};
    ASSERT_OK(CallSlot(pSend, 0, kSSRC, 0, &hSender));
    EXPECT_OK(CallSlot(pSend, 6, hSender, 1));
    EXPECT_OK(CallSlot(pSend, 18, hSender, &ulSubscribers));
    ASSERT_OK(CallSlot(pCapture, 0, 0, &hCapture));
    EXPECT_OK(CallSlot(pCapture, 2, hCapture, &source));

    // Slots 67 and 70 work, and the two between them are reserved, which fixes the position of the
    // pair.
    EXPECT_OK(CallSlot(pCapture, 67, hCapture, &source.rgnFrame));
    ExpectReserved(pCapture, 68, 69, hCapture);
    EXPECT_OK(CallSlot(pCapture, 70, hCapture, 1));
    EXPECT_OK(CallSlot(pCapture, 71, hCapture, hSender));
    // The 7 differs from kSSRC, so an event with kSSRC as its cookie belongs to the send channel.
    // The capture and the channel are joined before this call, so that both have their events to
    // raise.
    EXPECT_OK(CallSlot(pCapture, 3, hCapture, 7, 15, 0));
    // The events come later and from other threads, so they are polled for. Slots 22, 27 and 48
    // must carry the capture's handle, slots 41 and 4 the channel's SSRC.
    EXPECT_TRUE(Eventually([&] {
        return m_sharingSink.Saw(22, hCapture) && m_sharingSink.Saw(27, hCapture) && m_sharingSink.Saw(48, hCapture) &&
               m_sharingSink.Saw(41, kSSRC) && m_sharingSink.Saw(4, kSSRC);
    }));

    // The link is undone while both ends still exist, then the capture goes before the channel.
    EXPECT_OK(CallSlot(pCapture, 74, hCapture, hSender));
    EXPECT_OK(CallSlot(pCapture, 1, hCapture));
    EXPECT_OK(CallSlot(pSend, 1, hSender));
}

TEST_F(SlotsTest, ACameraReachesTheSinksSlotsWithItsCookies)
{
    // Plugged in before a device is asked for, and held until the test returns, after the device
    // has been given back.
    const auto pCamera = CVirtualCamera::Plug({.ulWidth = 160, .ulHeight = 90});
    void* const pSend = Facade(m_pVideo, 0);
    void* const pCapture = Facade(m_pVideo, 5);
    void* hDevice = nullptr;
    void* hCapture = nullptr;
    VideoSendHandle hSender = nullptr;
    ASSERT_OK(CallSlot(pCapture, 3, nullptr, 0, &hDevice));
    // A 64-bit call would pass the frame rate in a register of another kind.
    ASSERT_OK(static_cast<VideoCapture*>(pCapture)->CreateCapture(static_cast<IVideoCapDevice*>(hDevice), nullptr, 30,
                                                                  reinterpret_cast<VideoCaptureHandle*>(&hCapture)));
    ASSERT_OK(CallSlot(pSend, 0, kSSRC, 0, &hSender));
    Ladder(m_veneer, {320, 180}, false).GiveTo(*static_cast<VideoSendChannel*>(pSend), hSender);
    EXPECT_OK(CallSlot(pSend, 14, hSender, CHost::kFastLink, 0));
    EXPECT_OK(CallSlot(pSend, 6, hSender, 1));
    EXPECT_OK(CallSlot(pCapture, 52, hCapture, 1));
    EXPECT_OK(CallSlot(pCapture, 59, hCapture, hSender));
    // Comes last, when the channel has its levels, its link and its connection, so that the first
    // frames already have somewhere to go.
    EXPECT_OK(CallSlot(pCapture, 20, hCapture));
    EXPECT_TRUE(Eventually(
        [&] { return m_videoSink.Saw(1, hCapture) && m_videoSink.Saw(16, kSSRC) && m_videoSink.Saw(3, kSSRC); }));
    // Given only after the events above have been seen, and slot 10 is then waited for separately.
    EXPECT_OK(CallSlot(pSend, 5, hSender, kEncryptEveryLayer));
    EXPECT_TRUE(Eventually([&] { return m_videoSink.Saw(10, kSSRC); }));

    EXPECT_OK(CallSlot(pCapture, 65, hCapture, hSender));
    EXPECT_OK(CallSlot(pCapture, 18, hCapture));
    EXPECT_OK(CallSlot(pCapture, 4, hDevice));
    EXPECT_OK(CallSlot(pSend, 1, hSender));
}

// A host's sink that destroys the capture, or its engine, from the capturer's thread: both are refused.
TEST_F(SlotsTest, ACapturesSinkCannotDestroyItOrItsEngine)
{
    // The same slot in which the test above looks for the capture's handle.
    constexpr size_t kOnCaptureVideoData = 1;
    const auto pCamera = CVirtualCamera::Plug({.ulWidth = 160, .ulHeight = 90});
    CRawSink<VideoEngineSink> sink;
    VideoEngine* pEngine = nullptr;
    VideoCaptureHandle hCapture = nullptr;
    // The sink runs on the capturer's thread, so outcome and hCapture are shared by two threads
    // and guarded by this.
    std::mutex mutex;
    std::optional<std::pair<KvResult, KvResult>> outcome;
    sink.OnCall([&](const SinkCall& call, std::span<const uintptr_t>) {
        const std::lock_guard lock(mutex);
        // Only the first frame makes the attempt. Later frames find outcome set and leave, so the
        // result can't change while the test reads it.
        if (call.nSlot == kOnCaptureVideoData && !outcome)
            outcome.emplace(pEngine->GetVideoCapture()->DestroyCapture(hCapture), m_veneer.DestroyVideoEngine(pEngine));
    });
    ASSERT_OK(m_veneer.CreateVideoEngine(sink.AsSink(), &pEngine));
    VideoCapture& capture = *pEngine->GetVideoCapture();
    IVideoCapDevice* hDevice = nullptr;
    ASSERT_OK(capture.CreateDevice(nullptr, 0, &hDevice));
    {
        // CreateCapture writes hCapture, which the sink reads under the same lock. The block ends
        // before the capture is started, or the sink would be kept out.
        const std::lock_guard lock(mutex);
        ASSERT_OK(capture.CreateCapture(hDevice, nullptr, 30, &hCapture));
    }
    EXPECT_OK(capture.EnableVideoDataCB(hCapture, 1));
    EXPECT_OK(capture.StartCapture(hCapture));
    // The lock is taken anew for each look and released in between, which lets the sink in to
    // store its outcome.
    EXPECT_TRUE(Eventually([&] {
        const std::lock_guard lock(mutex);
        return outcome.has_value();
    }));

    EXPECT_TRUE(outcome == std::pair(kFailed, kFailed));
    EXPECT_TRUE(m_log.Has("CVeneer_VideoCapture::DestroyCapture() called from inside a sink of the same handle!"));
    EXPECT_TRUE(m_log.Has("CVeneer::DestroyVideoEngine() called from inside a sink that the engine raised!"));
    // The ordinary order of stop, destroy, device and engine must still work after the refusals.
    EXPECT_OK(capture.StopCapture(hCapture));
    EXPECT_OK(capture.DestroyCapture(hCapture));
    EXPECT_OK(capture.DestroyDevice(hDevice));
    EXPECT_OK(m_veneer.DestroyVideoEngine(pEngine));
}

// The camera's send channel encodes on a thread of its own, which the capture's Destroy does not wait for: from the
// channel's sink, that Destroy works, and the channel goes on.
TEST_F(SlotsTest, ACameraSendChannelsSinkCanDestroyTheCaptureThatFeedsIt)
{
    // Looked up by name, so the test doesn't depend on the slot's number.
    const size_t nOnSendBitstream = SlotOf<VideoEngineSink>("OnSendBitstream");
    const auto pCamera = CVirtualCamera::Plug({.ulWidth = 160, .ulHeight = 90});
    CRawSink<VideoEngineSink> sink;
    VideoEngine* pEngine = nullptr;
    VideoCaptureHandle hCapture = nullptr;
    std::mutex mutex;
    // A single result is kept, as this sink doesn't touch the engine.
    std::optional<KvResult> outcome;
    sink.OnCall([&](const SinkCall& call, std::span<const uintptr_t>) {
        const std::lock_guard lock(mutex);
        if (call.nSlot == nOnSendBitstream && !outcome)
            outcome = pEngine->GetVideoCapture()->DestroyCapture(hCapture);
    });
    ASSERT_OK(m_veneer.CreateVideoEngine(sink.AsSink(), &pEngine));
    VideoCapture& capture = *pEngine->GetVideoCapture();
    VideoSendChannel& send = *pEngine->GetVideoSendChannel();
    IVideoCapDevice* hDevice = nullptr;
    VideoSendHandle hSender = nullptr;
    ASSERT_OK(capture.CreateDevice(nullptr, 0, &hDevice));
    {
        const std::lock_guard lock(mutex);
        ASSERT_OK(capture.CreateCapture(hDevice, nullptr, 30, &hCapture));
    }
    ASSERT_OK(send.CreateSendChannel(kSSRC, 0, &hSender));
    Ladder(m_veneer, {320, 180}, false).GiveTo(send, hSender);
    EXPECT_OK(send.UpdateUplinkBandwidth(hSender, CHost::kFastLink, 0));
    // Only the channel's observer is switched on, not EnableVideoDataCB of the capture. A frame
    // event on the capturer's thread would wait for the mutex that the sink holds during
    // DestroyCapture, and that call could in turn wait for the thread.
    EXPECT_OK(send.SetBitstreamObserver(hSender, 1));
    // There is no disconnect further down: the capture is destroyed from the sink while still
    // connected.
    EXPECT_OK(capture.ConnectCaptureToSendChannel(hCapture, hSender));
    EXPECT_OK(capture.StartCapture(hCapture));
    EXPECT_TRUE(Eventually([&] {
        const std::lock_guard lock(mutex);
        return outcome.has_value();
    }));

    EXPECT_EQ(outcome, kOk);
    // The handle is passed on purpose after its capture was destroyed. The facade must recognise
    // that and refuse it like a null handle.
    EXPECT_EQ(capture.StopCapture(hCapture), kInvalidArgument) << "the capture is gone";
    // Any operation that still accepts hSender would do, to show that the channel outlived the
    // capture that fed it.
    EXPECT_OK(send.DumpToLog(hSender, "live"));
    EXPECT_OK(send.DestroySendChannel(hSender));
    EXPECT_OK(capture.DestroyDevice(hDevice));
    EXPECT_OK(m_veneer.DestroyVideoEngine(pEngine));
}

// Which of a share's sinks is to destroy (one of its capture's or one of its send channel's), what it destroys, and
// the refusal that follows.
struct ShareSinkCase
{
    // Looked up in the sink's table by this name, which is also the first part of the test's name.
    const char* szSink;
    bool bSender; // the send channel, else the capture
    // Text that must turn up in the log, so that a refusal for another reason doesn't pass.
    const char* szRefusal;
    const char* szVariant = ""; // where one sink destroys either
    bool bAsData = false;       // the capture feeds a send channel of a share as data, else one of a share as video
};

// Shorter than the message itself, which goes on to say that the sink is of the same handle.
constexpr const char* kCaptureFromItsSink = "CVeneer_ASCapture::DestroyCapture() called from inside a sink";
constexpr const char* kSenderFromItsSink = "CVeneer_ASVideoSendChannel::DestroySendChannel() called from inside a sink";
// The engine's packet sink sends for all its channels, and names none.
constexpr const char* kCaptureFromPacketSink =
    "CVeneer_ASCapture::DestroyCapture() called from inside the engine's packet sink!";
constexpr const char* kSenderFromPacketSink =
    "CVeneer_ASVideoSendChannel::DestroySendChannel() called from inside the engine's packet sink!";
// The send channel has no thread: it raises its sinks on the capture's, which the capture's Destroy would wait for.
constexpr const char* kCaptureOnItsThread =
    "CVeneer_ASCapture::DestroyCapture() called from a thread that the handle's own work runs on!";

// Hides the two kinds of send channel behind a void*, so that one test body serves both.
// CreateSender, DestroySender and Link all decide by bAsData, which is fixed for a case, so the
// handle is cast back to the type it was created as.
class ShareSinkTest : public SlotsTest, public testing::WithParamInterface<ShareSinkCase>
{
protected:
    // The send channel of the case's kind, its levels and its link given.
    [[nodiscard]] KvResult CreateSender(ASEngine& engine, void** phSender) const
    {
        constexpr uint32_t kOneFullRateViewer = 0x00'01'00'00;
        if (GetParam().bAsData) {
            ASSendChannel& send = *engine.GetASSendChannel();
            // The address is only reinterpreted, so the new handle lands directly in the caller's
            // void*.
            auto** phData = reinterpret_cast<ASSendHandle*>(phSender);
            // ASSERT_OK can't be used in a function that returns a value. The failure is handed up
            // instead, and the caller's ASSERT_OK ends the test.
            if (const KvResult result = send.CreateSendChannel(kSSRC, 0, phData); Failed(result))
                return result;
            EXPECT_OK(send.UpdateNetworkBandwidth(*phData, CHost::kFastLink, 0));
            EXPECT_OK(send.UpdateSubscriptionInfo(*phData, &kOneFullRateViewer));
            // The observer is what makes the channel report its bitstream, and its result stands
            // for the whole preparation.
            return send.SetBitstreamObserver(*phData, 1);
        }
        ASVideoSendChannel& send = *engine.GetASVideoSendChannel();
        auto** phVideo = reinterpret_cast<ASVideoSendHandle*>(phSender);
        if (const KvResult result = send.CreateSendChannel(kSSRC, 0, phVideo); Failed(result))
            return result;
        // Only the video kind is given levels. The data kind above gets just its link and its
        // subscribers.
        Ladder(m_veneer, {160, 96}, true).GiveTo(send, *phVideo);
        EXPECT_OK(send.UpdateUplinkBandwidth(*phVideo, CHost::kFastLink, 0));
        EXPECT_OK(send.UpdateSubscriptionInfo(*phVideo, &kOneFullRateViewer));
        return send.SetBitstreamObserver(*phVideo, 1);
    }

    [[nodiscard]] KvResult DestroySender(ASEngine& engine, void* hSender) const
    {
        return GetParam().bAsData
                   ? engine.GetASSendChannel()->DestroySendChannel(static_cast<ASSendHandle>(hSender))
                   : engine.GetASVideoSendChannel()->DestroySendChannel(static_cast<ASVideoSendHandle>(hSender));
    }

    // One function for both directions, so that the test undoes exactly the connection it made.
    [[nodiscard]] KvResult Link(ASEngine& engine, ASCaptureHandle hCapture, void* hSender, bool bConnect) const
    {
        ASCapture& capture = *engine.GetASCapture();
        if (GetParam().bAsData) {
            auto* const h = static_cast<ASSendHandle>(hSender);
            return bConnect ? capture.ConnectASSendChannel(hCapture, h) : capture.DisconnectASSendChannel(hCapture, h);
        }
        auto* const h = static_cast<ASVideoSendHandle>(hSender);
        return bConnect ? capture.ConnectASVideoSendChannel(hCapture, h)
                        : capture.DisconnectASVideoSendChannel(hCapture, h);
    }
};

// A host's sink that destroys a share's capture or the send channel that it feeds, or their engine, from the threads
// of the capture library, which the channel's sinks run on too: all are refused.
TEST_P(ShareSinkTest, ADestroyFromTheSinkIsRefusedAndOneFromOutsideWorks)
{
    const size_t nSlot = SlotOf<ASEngineSink>(GetParam().szSink);
    CRawSink<ASEngineSink> sink;
    ASEngine* pEngine = nullptr;
    ASCaptureHandle hCapture = nullptr;
    void* hSender = nullptr;
    std::mutex mutex;
    std::optional<std::pair<KvResult, KvResult>> outcome;
    sink.OnCall([&](const SinkCall& call, std::span<const uintptr_t>) {
        const std::lock_guard lock(mutex);
        // The same sink gets the events of the capture and of the channel. All but the first one
        // in the case's slot are ignored.
        if (call.nSlot != nSlot || outcome)
            return;
        // The case picks the handle. The engine is tried afterwards in every case, from inside the
        // same event.
        const KvResult handle =
            GetParam().bSender ? DestroySender(*pEngine, hSender) : pEngine->GetASCapture()->DestroyCapture(hCapture);
        outcome.emplace(handle, m_veneer.DestroyASEngine(pEngine));
    });
    ASSERT_OK(m_veneer.CreateASEngine(sink.AsSink(), &pEngine));
    ASCapture& capture = *pEngine->GetASCapture();
    const ASShareInfo source{.st = kShareFrame, .rgnFrame = {0, 0, 160, 96}};
    {
        // Both handles are written under the lock that the sink reads them with. If an ASSERT_OK
        // returns from here, the guard still releases the mutex.
        const std::lock_guard lock(mutex);
        ASSERT_OK(CreateSender(*pEngine, &hSender));
        ASSERT_OK(capture.CreateCapture(false, &hCapture));
    }
    EXPECT_OK(capture.Share(hCapture, &source));
    EXPECT_OK(capture.SetRefreshRect(hCapture, &source.rgnFrame));
    // Needed by the case that waits for OnASCaptureASData. The others ignore those events.
    EXPECT_OK(capture.EnableASDataCB(hCapture, 1));
    // The cases of the send channel depend on this link, as the channel raises its events only
    // when the capture feeds it.
    EXPECT_OK(Link(*pEngine, hCapture, hSender, true));
    EXPECT_OK(capture.Start(hCapture, kSSRC, 15, false));
    // If the slot is never called, the outcome stays empty and the message names the sink that was
    // waited for.
    EXPECT_TRUE(Eventually([&] {
        const std::lock_guard lock(mutex);
        return outcome.has_value();
    })) << GetParam().szSink;

    EXPECT_TRUE(outcome == std::pair(kFailed, kFailed));
    // The refusal of the handle differs from case to case, the one of the engine on the next line
    // is the same for all.
    EXPECT_TRUE(m_log.Has(GetParam().szRefusal)) << m_log.Errors();
    EXPECT_TRUE(m_log.Has("CVeneer::DestroyASEngine() called from inside a sink that the engine raised!"));
    // Stopped first, then unlinked, and only then are the capture, the channel and the engine
    // destroyed, now from outside a sink.
    EXPECT_OK(capture.Stop(hCapture));
    EXPECT_OK(Link(*pEngine, hCapture, hSender, false));
    EXPECT_OK(capture.DestroyCapture(hCapture));
    EXPECT_OK(DestroySender(*pEngine, hSender));
    EXPECT_OK(m_veneer.DestroyASEngine(pEngine));
}

INSTANTIATE_TEST_SUITE_P(
    Every, ShareSinkTest,
    testing::Values(ShareSinkCase{"OnASCaptureInitCapturer", false, kCaptureFromItsSink},
                    ShareSinkCase{"OnASCaptureASData", false, kCaptureFromItsSink},
                    ShareSinkCase{"OnASVideoSendBitstream", true, kSenderFromItsSink},
                    ShareSinkCase{"SendRtpPacket", true, kSenderFromPacketSink},
                    ShareSinkCase{"OnASVideoSendBitstream", false, kCaptureOnItsThread, "_Capture"},
                    ShareSinkCase{"SendRtpPacket", false, kCaptureFromPacketSink, "_Capture"},
                    ShareSinkCase{"OnASSendBitstream", false, kCaptureOnItsThread, "_Capture", true},
                    ShareSinkCase{"OnASSendExtensionData", false, kCaptureOnItsThread, "_Capture", true}),
    [](const testing::TestParamInfo<ShareSinkCase>& info) {
        // Test names must be unique within the suite. SendRtpPacket occurs twice, and the variant
        // turns the second into SendRtpPacket_Capture.
        return std::string(info.param.szSink) + info.param.szVariant;
    });
#endif

} // namespace
} // namespace vantu::test
