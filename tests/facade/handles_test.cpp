// Handles that a facade did not hand out, or has taken back, as a host with a bookkeeping fault passes them.
#include "core/os/event.h"
#include "facade/scripted_fixture.h"
#include "facade/support/raw_calls.h"
#include "support/wait.h"
#include "veneer/handle_set.h"
#include "veneer/sharing/view_unit.h"

#ifdef _WIN32
#include "render/support/test_window.h"
#endif

#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace vantu::test {
namespace {

// Drives the facades with null, stale, foreign and made-up handles, and with calls that overlap on
// several threads, and checks both the result code and the trace that each call leaves. A shared
// fixture makes one engine of each of three kinds and binds the facades to references that the
// tests call through. The log is shared by the whole fixture, so a test clears it before the call
// whose trace it wants to judge. Tests with threads hold one thread at a known point through hooks
// in the scripted components or in the trace sink, act on another, and then let the first go. The
// last test goes below the facades and works on the set of live handles directly.
constexpr uint8_t kRoomPayloadType = 96;

// Handed out by nobody. A facade that so much as read it would find no table of operations.
alignas(16) uint8_t g_stranger[256] = {};

// The engines are made by the member initialisers, so a test body starts with every facade
// reference bound. What a test makes on top of them it also destroys, before the destructor takes
// the engines down.
class HandleTest : public ScriptedFacadeTest
{
protected:
    // The destructor body runs before any member is destroyed, so the references and the window
    // still exist while the engines go. The checks do not stop at the first failure: one engine
    // that refuses to go does not keep the others from being destroyed.
    ~HandleTest() override
    {
        EXPECT_OK(m_veneer.DestroyVideoEngine(m_pVideo));
        EXPECT_OK(m_veneer.DestroyVideoEngine2(m_pRoom));
        EXPECT_OK(m_veneer.DestroyASEngine(m_pSharing));
    }

    // A capture of a camera and one receive channel of each kind that takes a second handle or has a switch.
    struct Channels
    {
        // Null until CreateChannels has filled it. If one creation fails, the handles after it
        // stay null.
        VideoCaptureHandle hCapture = nullptr;
        VideoRecvHandle hRecv = nullptr;
        VideoRecv2Handle hRecv2 = nullptr;
        ASRecvHandle hASRecv = nullptr;
        ASVideoRecvHandle hASVideoRecv = nullptr;
    };

    // A host's sink that runs what the test gives it inside the capture's data callback.
    struct CFrameSink final : VideoEngineSink
    {
        // Its result is kOk whatever the step did, so a test stores the outcome of a nested call
        // in a variable of its own.
        KvResult OnCaptureVideoData(VideoCaptureHandle, const uint8_t*, uint32_t, const VideoFormat*,
                                    const VideoRegion*) override
        {
            // Calling an empty std::function throws, and a frame may arrive when the test has no
            // step to run, so emptiness is checked first.
            if (onFrame)
                onFrame();
            return kOk;
        }
        // Read without a lock by the thread that delivers the frame. Set it before Deliver is
        // called and clear it once that delivery is over.
        std::function<void()> onFrame;
    };

    // An engine of the sink's own, with a capture of a camera whose data callback is on.
    struct OwnCapture
    {
        // The engine is given the address of this member, so an OwnCapture must stay where it is,
        // and alive, until CloseCapture has destroyed the engine.
        CFrameSink sink;
        VideoEngine* pEngine = nullptr;
        VideoCaptureHandle hCapture = nullptr;

        // Goes through pEngine each time, so it can be called only after CreateVideoEngine has
        // succeeded and before CloseCapture.
        VideoCapture& Capture() const { return *pEngine->GetVideoCapture(); }
    };

    // Returns early on a fatal failure, which ends this function and not the test. Callers
    // therefore wrap it in ASSERT_NO_FATAL_FAILURE, or they would go on with a null engine or
    // capture.
    void OpenCaptureWithDataCB(OwnCapture& own)
    {
        ASSERT_OK(m_veneer.CreateVideoEngine(&own.sink, &own.pEngine));
        VideoCapture& capture = own.Capture();
        IVideoCapDevice* hDevice = HandOut(capture, MakeComponent<CFakeDevice>());
        ASSERT_OK(capture.CreateCapture(hDevice, nullptr, 30, &own.hCapture));
        // The device handle is needed only to make the capture. Giving it back at once leaves the
        // capture as the one handle that CloseCapture has to destroy.
        EXPECT_OK(capture.DestroyDevice(hDevice));
        ASSERT_OK(capture.EnableVideoDataCB(own.hCapture, 1));
    }

    // The capture goes first, because its handle belongs to a facade of the engine that is
    // destroyed next.
    void CloseCapture(const OwnCapture& own)
    {
        EXPECT_OK(own.Capture().DestroyCapture(own.hCapture));
        EXPECT_OK(m_veneer.DestroyVideoEngine(own.pEngine));
    }

    // Fills the struct one handle at a time and stops at the first creation that fails, so it too
    // is called under ASSERT_NO_FATAL_FAILURE. Each channel gets a new SSRC, so none of them can
    // clash with another of the same test.
    void CreateChannels(Channels& channels)
    {
        IVideoCapDevice* hDevice = HandOut(m_capture, MakeComponent<CFakeDevice>());
        ASSERT_OK(m_capture.CreateCapture(hDevice, nullptr, 30, &channels.hCapture));
        EXPECT_OK(m_capture.DestroyDevice(hDevice));
        ASSERT_OK(m_recv.CreateRecvChannel(NextSSRC(), 0, &channels.hRecv));
        ASSERT_OK(
            m_recv2.CreateRecvChannel(NextSSRC(), kRoomPayloadType, false, kVideoChannelTypeH264, 0, &channels.hRecv2));
        ASSERT_OK(m_asRecv.CreateRecvChannel(NextSSRC(), 0, false, &channels.hASRecv));
        ASSERT_OK(m_asVideoRecv.CreateRecvChannel(NextSSRC(), 0, &channels.hASVideoRecv));
    }

    // Takes the handles down in the reverse order of their creation. Since each destroy must
    // succeed, a test that ends with this also proves that its refused calls left the handles
    // live.
    void DestroyChannels(const Channels& channels)
    {
        EXPECT_OK(m_asVideoRecv.DestroyRecvChannel(channels.hASVideoRecv));
        EXPECT_OK(m_asRecv.DestroyRecvChannel(channels.hASRecv));
        EXPECT_OK(m_recv2.DestroyRecvChannel(channels.hRecv2));
        EXPECT_OK(m_recv.DestroyRecvChannel(channels.hRecv));
        EXPECT_OK(m_capture.DestroyCapture(channels.hCapture));
    }

    // Calls each handle-taking operation of the facade with nothing but `handle` in its words, and names those that
    // do not refuse it with 0x80000003 and a trace of their own. A null handle they refuse without one.
    template <class Interface>
    std::string Misfits(Interface& facade, const std::string& strClass, const void* handle)
    {
        Words words;
        // With the same value in each argument word, the handle lands in its parameter wherever
        // the signature has it, and one loop serves operations of different shapes. A null handle
        // makes all the words zero.
        words.fill(reinterpret_cast<uintptr_t>(handle));
        std::string strMisfits;
        const auto& entries = Slots<Interface>::entries;
        // The index is both the place in the table of names and the slot that CallSlotWith calls,
        // so the entries must stand in the order of the interface's operations.
        for (size_t nSlot = 0; nSlot < std::size(entries); ++nSlot) {
            // An operation without a handle has nothing to refuse, and would run for real on words
            // that mean nothing to it.
            if (!entries[nSlot].bTakesHandle)
                continue;
            // Cleared for each slot, or for a null handle a refusal traced by an earlier slot
            // would count against this one.
            m_log.Clear();
            const KvResult result = CallSlotWith(&facade, nSlot, words).result;
            const std::string strSite = strClass + "::" + entries[nSlot].szName;
            // A handle that is not null must leave the refusal that names both this operation and
            // this very handle. For null the test turns round: the words "invalid handle" must not
            // occur in the log at all.
            const bool bTraced = handle ? m_log.Has(Refusal(strSite, handle)) : !m_log.Has("invalid handle");
            // Either a wrong result or a wrong trace is enough. For class "CVeneer_VideoCapture"
            // and name "DestroyDevice" the string grows by "CVeneer_VideoCapture::DestroyDevice ",
            // and the loop goes on, so one run lists all the misfits.
            if (result != kInvalidArgument || !bTraced)
                strMisfits += strSite + ' ';
        }
        return strMisfits;
    }

    // Hides the interface's type behind one function type, so that sweeps of unrelated facades fit
    // in one table. The class name is copied, but the facade is held by reference, so a sweep can
    // be used only while its engine lives.
    template <class Interface>
    std::function<std::string(const void*)> SweepOf(Interface& facade, std::string strClass)
    {
        return [this, &facade, strClass](const void* handle) { return Misfits(facade, strClass, handle); };
    }

    // Counts up before it returns, so the first number of each test is 1 and the next is 2. The
    // counter has no lock: call this from the test's own thread.
    uint32_t NextSSRC() { return ++m_ulLastSSRC; }

    // Engine and Sink are deduced from the member function passed in: CreateVideoEngine yields a
    // VideoEngine, CreateASEngine an ASEngine. The sink is null, so an engine made here has no
    // host to call back. It runs inside member initialisers, so it may use members of the base
    // class but none that are declared below.
    template <class Engine, class Sink>
    Engine* Create(KvResult (GVeneer::*create)(Sink*, Engine**))
    {
        Engine* pEngine = nullptr;
        EXPECT_OK((m_veneer.*create)(nullptr, &pEngine));
        return pEngine;
    }

    // Members are initialised in the order of their declaration, and the references below
    // dereference these three pointers at once. The engines must therefore stay above them.
    VideoEngine* m_pVideo = Create(&GVeneer::CreateVideoEngine);
    VideoEngine2* m_pRoom = Create(&GVeneer::CreateVideoEngine2);
    ASEngine* m_pSharing = Create(&GVeneer::CreateASEngine);
    // These references go stale when the destructor body destroys the engines, so nothing that
    // runs after it may call through them.
    VideoCapture& m_capture = *m_pVideo->GetVideoCapture();
    VideoSendChannel& m_send = *m_pVideo->GetVideoSendChannel();
    VideoRecvChannel& m_recv = *m_pVideo->GetVideoRecvChannel();
    VideoParseChannel& m_parse = *m_pVideo->GetVideoParseChannel();
    VideoSendChannel2& m_send2 = *m_pRoom->GetVideoSendChannel2();
    VideoRecvChannel2& m_recv2 = *m_pRoom->GetVideoRecvChannel2();
    ASSendChannel& m_asSend = *m_pSharing->GetASSendChannel();
    ASRecvChannel& m_asRecv = *m_pSharing->GetASRecvChannel();
    ASParseChannel& m_asParse = *m_pSharing->GetASParseChannel();
    ASVideoRecvChannel& m_asVideoRecv = *m_pSharing->GetASVideoRecvChannel();
    ASVideoSendChannel& m_asVideoSend = *m_pSharing->GetASVideoSendChannel();
    ASVideoParseChannel& m_asVideoParse = *m_pSharing->GetASVideoParseChannel();
    ASView& m_view = *m_pSharing->GetASView();
    ASCapture& m_asCapture = *m_pSharing->GetASCapture();

#ifdef _WIN32
    // It outlasts the engines, which let go of Direct3D in their own time.
    const CTestWindow m_window{{64, 64}};
#endif

private:
    // Initialised after the engines and the references. An initialiser above that called NextSSRC
    // would read it before it has its zero.
    uint32_t m_ulLastSSRC = 0;
};

// Builds three sorts of bad handle: live ones of other engines, dead ones of the facade itself,
// and the pair of null and an address nobody issued. It then sweeps each facade with its share of
// them, and an empty list of misfits is the only pass.
TEST_F(HandleTest, EveryOperationRefusesAHandleThatItsFacadeDidNotHandOutOrHasTakenBack)
{
    // Live handles of other engines, which every facade here must refuse, also the one of the same kind.
    VideoEngine* pOtherVideo = Create(&GVeneer::CreateVideoEngine);
    VideoEngine2* pOtherRoom = Create(&GVeneer::CreateVideoEngine2);
    ASEngine* pOtherSharing = Create(&GVeneer::CreateASEngine);
    // These six stay live through all the sweeps, so a refusal of one cannot be put down to its
    // being dead.
    VideoSendHandle hSend = nullptr;
    VideoRecvHandle hRecv = nullptr;
    VideoSend2Handle hSend2 = nullptr;
    VideoRecv2Handle hRecv2 = nullptr;
    ASSendHandle hASSend = nullptr;
    ASRecvHandle hASRecv = nullptr;
    ASSERT_OK(pOtherVideo->GetVideoSendChannel()->CreateSendChannel(NextSSRC(), 0, &hSend));
    ASSERT_OK(pOtherVideo->GetVideoRecvChannel()->CreateRecvChannel(NextSSRC(), 0, &hRecv));
    ASSERT_OK(pOtherRoom->GetVideoSendChannel2()->CreateSendChannel(NextSSRC(), kRoomPayloadType, kVideoChannelTypeH264,
                                                                    0, &hSend2));
    ASSERT_OK(pOtherRoom->GetVideoRecvChannel2()->CreateRecvChannel(NextSSRC(), kRoomPayloadType, false,
                                                                    kVideoChannelTypeH264, 0, &hRecv2));
    ASSERT_OK(pOtherSharing->GetASSendChannel()->CreateSendChannel(NextSSRC(), 0, &hASSend));
    ASSERT_OK(pOtherSharing->GetASRecvChannel()->CreateRecvChannel(NextSSRC(), 0, false, &hASRecv));
    // The capture made below needs a device. It is kept until the sweeps are over and given back
    // through the facade that handed it out.
    IVideoCapDevice* hDevice = HandOut(m_capture, MakeComponent<CFakeDevice>());

    // One handle of each facade that can make one here, made last and destroyed, so that no live one takes its place.
    VideoSendHandle hDeadSend = nullptr;
    VideoRecvHandle hDeadRecv = nullptr;
    VideoParseHandle hDeadParse = nullptr;
    VideoCaptureHandle hDeadCapture = nullptr;
    VideoSend2Handle hDeadSend2 = nullptr;
    VideoRecv2Handle hDeadRecv2 = nullptr;
    ASSendHandle hDeadASSend = nullptr;
    ASRecvHandle hDeadASRecv = nullptr;
    ASParseHandle hDeadASParse = nullptr;
    ASVideoRecvHandle hDeadASVideoRecv = nullptr;
    ASVideoSendHandle hDeadASVideoSend = nullptr;
    ASVideoParseHandle hDeadASVideoParse = nullptr;
    ASViewHandle hDeadView = nullptr;
    ASCaptureHandle hDeadASCapture = nullptr;
    // The channels are all made before the block of destroys begins, so that none of them can be
    // given the address that another of that block has freed.
    ASSERT_OK(m_send.CreateSendChannel(NextSSRC(), 0, &hDeadSend));
    ASSERT_OK(m_recv.CreateRecvChannel(NextSSRC(), 0, &hDeadRecv));
    ASSERT_OK(m_parse.CreateParseChannel(NextSSRC(), &hDeadParse));
    ASSERT_OK(m_capture.CreateCapture(hDevice, nullptr, 30, &hDeadCapture));
    ASSERT_OK(m_send2.CreateSendChannel(NextSSRC(), kRoomPayloadType, kVideoChannelTypeH264, 0, &hDeadSend2));
    ASSERT_OK(m_recv2.CreateRecvChannel(NextSSRC(), kRoomPayloadType, false, kVideoChannelTypeH264, 0, &hDeadRecv2));
    ASSERT_OK(m_asSend.CreateSendChannel(NextSSRC(), 0, &hDeadASSend));
    // Being destroyed early, its address may be handed out again to something made below. That
    // does no harm, as whatever is made below is itself destroyed before the first sweep.
    EXPECT_OK(m_asSend.DestroySendChannel(hDeadASSend)); // An engine sends one share.
    ASSERT_OK(m_asRecv.CreateRecvChannel(NextSSRC(), 0, false, &hDeadASRecv));
    ASSERT_OK(m_asParse.CreateParseChannel(NextSSRC(), &hDeadASParse));
    ASSERT_OK(m_asVideoRecv.CreateRecvChannel(NextSSRC(), 0, &hDeadASVideoRecv));
    ASSERT_OK(m_asVideoSend.CreateSendChannel(NextSSRC(), 0, &hDeadASVideoSend));
    ASSERT_OK(m_asVideoParse.CreateParseChannel(NextSSRC(), &hDeadASVideoParse));
    ASSERT_OK(m_view.CreateView(nullptr, &hDeadView));
    ASSERT_OK(m_asCapture.CreateCapture(false, &hDeadASCapture));
    // From here on these pointers are only addresses to be refused. Nothing may be read through
    // them.
    EXPECT_OK(m_send.DestroySendChannel(hDeadSend));
    EXPECT_OK(m_recv.DestroyRecvChannel(hDeadRecv));
    EXPECT_OK(m_parse.DestroyParseChannel(hDeadParse));
    EXPECT_OK(m_capture.DestroyCapture(hDeadCapture));
    EXPECT_OK(m_send2.DestroySendChannel(hDeadSend2));
    EXPECT_OK(m_recv2.DestroyRecvChannel(hDeadRecv2));
    EXPECT_OK(m_asRecv.DestroyRecvChannel(hDeadASRecv));
    EXPECT_OK(m_asParse.DestroyParseChannel(hDeadASParse));
    EXPECT_OK(m_asVideoRecv.DestroyRecvChannel(hDeadASVideoRecv));
    EXPECT_OK(m_asVideoSend.DestroySendChannel(hDeadASVideoSend));
    EXPECT_OK(m_asVideoParse.DestroyParseChannel(hDeadASVideoParse));
    EXPECT_OK(m_view.DestroyView(hDeadView));
    EXPECT_OK(m_asCapture.DestroyCapture(hDeadASCapture));
    // Both lists start with a foreign receive handle, so that the renderer facades are swept with
    // more than null and a stranger also where no renderer can be made.
    std::vector<const void*> rendererHandles{hRecv};
    std::vector<const void*> wallHandles{hRecv};
#ifdef _WIN32
    IVideoRenderer* hDeadRenderer = nullptr;
    IVideoWallRenderer* hDeadWall = nullptr;
    IVideoWallSubRenderer* hDeadTile = nullptr;
    const VantuRect area{0, 0, 64, 64};
    ASSERT_OK(m_pVideo->GetVideoRenderer()->CreateRenderer(m_window.Handle(), &hDeadRenderer));
    ASSERT_OK(m_pVideo->GetVideoWallRenderer()->CreateRenderer(m_window.Handle(), &area, &hDeadWall));
    // The tile is made from the wall's handle, so it is also destroyed before the wall.
    ASSERT_OK(m_pVideo->GetVideoWallRenderer()->CreateSubRenderer(hDeadWall, &hDeadTile));
    EXPECT_OK(m_pVideo->GetVideoRenderer()->DestroyRenderer(hDeadRenderer));
    EXPECT_OK(m_pVideo->GetVideoWallRenderer()->DestroySubRenderer(hDeadTile));
    EXPECT_OK(m_pVideo->GetVideoWallRenderer()->DestroyRenderer(hDeadWall));
    rendererHandles.push_back(hDeadRenderer);
    // The wall facade issues two kinds of handle, so it is swept with a dead one of each.
    wallHandles.insert(wallHandles.end(), {hDeadWall, hDeadTile});
#endif

    // Each row pairs a facade with bad handles of its own choice. The video receiver's row has
    // both foreign sorts: hSend is of another kind, while hRecv is of the right kind but from
    // another engine, so a check of the kind alone would let it through.
    const struct
    {
        // Returns the names of the operations that misbehaved, or an empty string.
        std::function<std::string(const void*)> misfits;
        std::vector<const void*> handles; // Besides null and a stranger.
    } facades[] = {
        {SweepOf(m_send, "CVeneer_VideoSendChannel"), {hDeadSend, hRecv}},
        {SweepOf(m_recv, "CVeneer_VideoRecvChannel"), {hDeadRecv, hSend, hRecv}},
        {SweepOf(m_parse, "CVeneer_VideoParseChannel"), {hDeadParse, hRecv}},
        {SweepOf(*m_pVideo->GetVideoRenderer(), "CVeneer_VideoRenderer"), rendererHandles},
        {SweepOf(*m_pVideo->GetVideoWallRenderer(), "CVeneer_VideoWallRenderer"), wallHandles},
        {SweepOf(m_capture, "CVeneer_VideoCapture"), {hDeadCapture, hRecv}},
        {SweepOf(m_send2, "CVeneer_VideoSendChannel2"), {hDeadSend2, hRecv2}},
        {SweepOf(m_recv2, "CVeneer_VideoRecvChannel2"), {hDeadRecv2, hSend2}},
        {SweepOf(m_asSend, "CVeneer_ASSendChannel"), {hDeadASSend, hASRecv}},
        {SweepOf(m_asRecv, "CVeneer_ASRecvChannel"), {hDeadASRecv, hASSend}},
        {SweepOf(m_asParse, "CVeneer_ASParseChannel"), {hDeadASParse, hASRecv}},
        {SweepOf(m_asVideoRecv, "CVeneer_ASVideoRecvChannel"), {hDeadASVideoRecv, hASRecv}},
        {SweepOf(m_asVideoSend, "CVeneer_ASVideoSendChannel"), {hDeadASVideoSend, hASSend}},
        {SweepOf(m_asVideoParse, "CVeneer_ASVideoParseChannel"), {hDeadASVideoParse, hASRecv}},
        {SweepOf(m_view, "CVeneer_ASView"), {hDeadView, hASRecv}},
        {SweepOf(m_asCapture, "CVeneer_ASCapture"), {hDeadASCapture, hASRecv}},
    };
    for (const auto& [misfits, handles] : facades) {
        // The casts give both elements the one type that a braced list in a range-for needs. Null
        // has to be refused silently and the stranger with a trace, and Misfits tells the two
        // apart by the handle itself.
        for (const void* handle : {static_cast<const void*>(nullptr), static_cast<const void*>(g_stranger)})
            EXPECT_EQ(misfits(handle), "") << handle;
        // Dead and foreign handles go through the same sweep as the stranger and have to earn the
        // same answer. Whether an address was once good, or is good elsewhere, must make no
        // difference.
        for (const void* handle : handles)
            EXPECT_EQ(misfits(handle), "") << handle;
    }

    EXPECT_OK(m_capture.DestroyDevice(hDevice));
    // The foreign handles have just been passed to facades that do not own them. That their owners
    // still accept these destroys shows that no sweep ended or damaged them.
    EXPECT_OK(pOtherVideo->GetVideoSendChannel()->DestroySendChannel(hSend));
    EXPECT_OK(pOtherVideo->GetVideoRecvChannel()->DestroyRecvChannel(hRecv));
    EXPECT_OK(pOtherRoom->GetVideoSendChannel2()->DestroySendChannel(hSend2));
    EXPECT_OK(pOtherRoom->GetVideoRecvChannel2()->DestroyRecvChannel(hRecv2));
    EXPECT_OK(pOtherSharing->GetASSendChannel()->DestroySendChannel(hASSend));
    EXPECT_OK(pOtherSharing->GetASRecvChannel()->DestroyRecvChannel(hASRecv));
    // The other engines go after their channels, for the channels are destroyed through facades
    // that the engines own.
    EXPECT_OK(m_veneer.DestroyVideoEngine(pOtherVideo));
    EXPECT_OK(m_veneer.DestroyVideoEngine2(pOtherRoom));
    EXPECT_OK(m_veneer.DestroyASEngine(pOtherSharing));
}

// In each call the first handle is live and of the right kind, so a refusal can be due only to the
// second. The trace must name that second handle as well.
TEST_F(HandleTest, AnOperationOnTwoHandlesRefusesASecondThatIsNoLiveHandleOfItsKind)
{
    // A 2 by 2 picture in I420 takes 4 bytes of luma and 1 byte for each of the two chroma planes,
    // which makes the 6 bytes here.
    const uint8_t image[6] = {};
    const VideoFormat format{vtI420, 2, 2};
    Channels channels;
    ASSERT_NO_FATAL_FAILURE(CreateChannels(channels));
    // Sources that appear as the first handle in the rows below. CreateChannels does not make
    // them, so this test destroys them itself.
    VideoMixerHandle hMixer = nullptr;
    IStillImageSource* hStill = nullptr;
    IHBLoginSource* hLogin = nullptr;
    ASCaptureHandle hASCapture = nullptr;
    ASSERT_OK(m_capture.VideoMixer_Create(&hMixer));
    ASSERT_OK(m_capture.CreateStillImageSource(image, &format, nullptr, 30, &hStill));
    ASSERT_OK(m_capture.HBLoginSource_Create(&hLogin));
    ASSERT_OK(m_asCapture.CreateCapture(false, &hASCapture));

    using Peer = void*;
    const struct
    {
        // Has to match the class and operation in the trace to the letter, since Refusal builds
        // the expected text from it.
        std::string strSite;
        // Takes the second handle as a plain pointer and casts it to the type that the operation
        // asks for. The cast silences the compiler, so it is left to the facade to notice the
        // wrong kind at run time.
        std::function<KvResult(Peer)> link;
    } links[] = {
        {"CVeneer_VideoRecvChannel::Connect",
         [&](Peer h) { return m_recv.Connect(channels.hRecv, VideoMixerHandle(h), 1); }},
        {"CVeneer_VideoRecvChannel::Disconnect",
         [&](Peer h) { return m_recv.Disconnect(channels.hRecv, VideoMixerHandle(h), 1); }},
        {"CVeneer_VideoRecvChannel::ConnectToSendChannel2",
         [&](Peer h) { return m_recv.ConnectToSendChannel2(channels.hRecv, VideoSend2Handle(h)); }},
        {"CVeneer_VideoRecvChannel::DisconnectFromSendChannel2",
         [&](Peer h) { return m_recv.DisconnectFromSendChannel2(channels.hRecv, VideoSend2Handle(h)); }},
        {"CVeneer_VideoRecvChannel::ConnectToSendChannel",
         [&](Peer h) { return m_recv.ConnectToSendChannel(channels.hRecv, VideoSendHandle(h)); }},
        {"CVeneer_VideoRecvChannel::DisconnectFromSendChannel",
         [&](Peer h) { return m_recv.DisconnectFromSendChannel(channels.hRecv, VideoSendHandle(h)); }},
        {"CVeneer_VideoCapture::ConnectCaptureToSendChannel",
         [&](Peer h) { return m_capture.ConnectCaptureToSendChannel(channels.hCapture, VideoSendHandle(h)); }},
        {"CVeneer_VideoCapture::DisconnectCaptureFromSendChannel",
         [&](Peer h) { return m_capture.DisconnectCaptureFromSendChannel(channels.hCapture, VideoSendHandle(h)); }},
        {"CVeneer_VideoCapture::ConnectMixerToSendChannel2",
         [&](Peer h) { return m_capture.ConnectMixerToSendChannel2(hMixer, VideoSend2Handle(h)); }},
        {"CVeneer_VideoCapture::DisconnectMixerFromSendChannel2",
         [&](Peer h) { return m_capture.DisconnectMixerFromSendChannel2(hMixer, VideoSend2Handle(h)); }},
        {"CVeneer_VideoCapture::ConnectStillImageToSendChannel2",
         [&](Peer h) { return m_capture.ConnectStillImageToSendChannel2(hStill, VideoSend2Handle(h)); }},
        {"CVeneer_VideoCapture::DisconnectStillImageFromSendChannel2",
         [&](Peer h) { return m_capture.DisconnectStillImageFromSendChannel2(hStill, VideoSend2Handle(h)); }},
        {"CVeneer_VideoCapture::ConnectHBLoginToSendChannel2",
         [&](Peer h) { return m_capture.ConnectHBLoginToSendChannel2(hLogin, VideoSend2Handle(h)); }},
        {"CVeneer_VideoCapture::DisconnectHBLoginFromSendChannel2",
         [&](Peer h) { return m_capture.DisconnectHBLoginFromSendChannel2(hLogin, VideoSend2Handle(h)); }},
        {"CVeneer_VideoRecvChannel2::ConnectToSendChannel",
         [&](Peer h) { return m_recv2.ConnectToSendChannel(channels.hRecv2, VideoSendHandle(h)); }},
        {"CVeneer_VideoRecvChannel2::DisconnectFromSendChannel",
         [&](Peer h) { return m_recv2.DisconnectFromSendChannel(channels.hRecv2, VideoSendHandle(h)); }},
        {"CVeneer_ASRecvChannel::ConnectVideoSendChannel2",
         [&](Peer h) { return m_asRecv.ConnectVideoSendChannel2(channels.hASRecv, VideoSend2Handle(h)); }},
        {"CVeneer_ASRecvChannel::DisconnectVideoSendChannel2",
         [&](Peer h) { return m_asRecv.DisconnectVideoSendChannel2(channels.hASRecv, VideoSend2Handle(h)); }},
        {"CVeneer_ASRecvChannel::ConnectASView",
         [&](Peer h) { return m_asRecv.ConnectASView(channels.hASRecv, ASViewHandle(h)); }},
        {"CVeneer_ASRecvChannel::DisconnectASView",
         [&](Peer h) { return m_asRecv.DisconnectASView(channels.hASRecv, ASViewHandle(h)); }},
        {"CVeneer_ASRecvChannel::ConnectASSendChannel",
         [&](Peer h) { return m_asRecv.ConnectASSendChannel(channels.hASRecv, ASSendHandle(h)); }},
        {"CVeneer_ASRecvChannel::DisconnectASSendChannel",
         [&](Peer h) { return m_asRecv.DisconnectASSendChannel(channels.hASRecv, ASSendHandle(h)); }},
        {"CVeneer_ASVideoRecvChannel::ConnectVideoSendChannel2",
         [&](Peer h) { return m_asVideoRecv.ConnectVideoSendChannel2(channels.hASVideoRecv, VideoSend2Handle(h)); }},
        {"CVeneer_ASVideoRecvChannel::ConnectASView",
         [&](Peer h) { return m_asVideoRecv.ConnectASView(channels.hASVideoRecv, ASViewHandle(h)); }},
        {"CVeneer_ASCapture::ConnectASSendChannel",
         [&](Peer h) { return m_asCapture.ConnectASSendChannel(hASCapture, ASSendHandle(h)); }},
        {"CVeneer_ASCapture::DisconnectASSendChannel",
         [&](Peer h) { return m_asCapture.DisconnectASSendChannel(hASCapture, ASSendHandle(h)); }},
        {"CVeneer_ASCapture::ConnectASView",
         [&](Peer h) { return m_asCapture.ConnectASView(hASCapture, ASViewHandle(h)); }},
        {"CVeneer_ASCapture::DisconnectASView",
         [&](Peer h) { return m_asCapture.DisconnectASView(hASCapture, ASViewHandle(h)); }},
        {"CVeneer_ASCapture::ConnectASVideoSendChannel",
         [&](Peer h) { return m_asCapture.ConnectASVideoSendChannel(hASCapture, ASVideoSendHandle(h)); }},
        {"CVeneer_ASCapture::DisconnectASVideoSendChannel",
         [&](Peer h) { return m_asCapture.DisconnectASVideoSendChannel(hASCapture, ASVideoSendHandle(h)); }},
    };
    // A live handle of a kind that none of them takes as the second, and one that nobody handed out.
    for (const Peer peer : {Peer(channels.hRecv2), Peer(g_stranger)}) {
        // In the rows of the room receiver the first peer is the same handle that is passed first.
        // It must be accepted in the one place and refused in the other, so the set has to be
        // asked for a kind with each argument.
        for (const auto& [strSite, link] : links) {
            // Without this, a trace left by an earlier call could stand in for one that this call
            // failed to write.
            m_log.Clear();
            EXPECT_EQ(link(peer), kInvalidArgument) << strSite;
            EXPECT_TRUE(m_log.Has(Refusal(strSite, peer))) << strSite << '\n' << m_log.Errors();
        }
    }

    // These succeed only if the refused links, the disconnects among them, left each first handle
    // as it was.
    EXPECT_OK(m_asCapture.DestroyCapture(hASCapture));
    EXPECT_OK(m_capture.HBLoginSource_Destroy(hLogin));
    EXPECT_OK(m_capture.DestroyStillImageSource(hStill));
    EXPECT_OK(m_capture.VideoMixer_Destroy(hMixer));
    DestroyChannels(channels);
}

// A handle counts how often it was handed out. Two creations that yield the same device make the
// count 2, so the first destroy leaves it usable, the second ends it, and a third is refused.
TEST_F(HandleTest, AComponentHandedOutTwiceTakesTwoDestroys)
{
    // One camera only, so index 0 names the same device in both calls below.
    m_content.cameras = {MakeComponent<CFakeDevice>()};
    IVideoCapDeviceMaker* hMaker = nullptr;
    IVideoCapDevice* hFirst = nullptr;
    IVideoCapDevice* hSecond = nullptr;
    uint32_t ulLen = 0;
    ASSERT_OK(m_capture.CreateDeviceMaker(&hMaker));
    ASSERT_OK(m_capture.CreateDevice(hMaker, 0, &hFirst));
    ASSERT_OK(m_capture.CreateDevice(hMaker, 0, &hSecond));
    // The rest of the test rests on this: with two different pointers each would have a count of
    // its own, and a double hand-out would not be tested.
    EXPECT_EQ(hFirst, hSecond) << "the maker keeps its cameras";
    EXPECT_OK(m_capture.DestroyDeviceMaker(hMaker));
    // The maker is gone, yet the devices that it gave out are used below. Their handles do not
    // depend on the maker's.
    EXPECT_EQ(m_capture.NumberOfCaptureDevices(hMaker, &ulLen), kInvalidArgument);

    EXPECT_OK(m_capture.DestroyDevice(hFirst));
    // The count has gone from 2 to 1, so an ordinary call must still get through. hFirst and
    // hSecond are the same address, so it does not matter which of them was destroyed.
    EXPECT_OK(m_capture.GetDeviceUsbIdString(hSecond, nullptr, &ulLen));
    EXPECT_OK(m_capture.DestroyDevice(hSecond));
    m_log.Clear();
    // The count reached 0 with the destroy before, so this one is too many. It must be refused
    // like any dead handle and not take the count below zero.
    EXPECT_EQ(m_capture.DestroyDevice(hSecond), kInvalidArgument);
    EXPECT_TRUE(m_log.Has(Refusal("CVeneer_VideoCapture::DestroyDevice", hSecond)));
    EXPECT_EQ(m_capture.GetDeviceUsbIdString(hSecond, nullptr, &ulLen), kInvalidArgument);
    EXPECT_TRUE(m_log.Has(Refusal("CVeneer_VideoCapture::GetDeviceUsbIdString", hSecond)));
    m_content.cameras.clear();
}

// Applies the same rules one level up, where the handles are the engines themselves and the root
// is what hands them out.
TEST_F(HandleTest, TheRootRefusesAnEngineThatItDidNotHandOutOrHasDestroyed)
{
    // All three are made before the first one is destroyed, so the dead pointers are three
    // different addresses.
    VideoEngine* pVideo = Create(&GVeneer::CreateVideoEngine);
    VideoEngine2* pRoom = Create(&GVeneer::CreateVideoEngine2);
    ASEngine* pSharing = Create(&GVeneer::CreateASEngine);
    EXPECT_OK(m_veneer.DestroyVideoEngine(pVideo));
    EXPECT_OK(m_veneer.DestroyVideoEngine2(pRoom));
    EXPECT_OK(m_veneer.DestroyASEngine(pSharing));

    const struct
    {
        std::string strSite;
        // Takes void* so that an engine of any kind can be passed to any of the three destroys.
        // The cast inside may give the pointer a type that the object does not have, so the root
        // has to decide by the address before it uses the object.
        std::function<KvResult(void*)> destroy;
        // A dead engine of the right kind, then the fixture's two live engines of the other kinds.
        std::vector<void*> engines; // Besides a stranger.
    } roots[] = {
        {"CVeneer::DestroyVideoEngine",
         [&](void* p) { return m_veneer.DestroyVideoEngine(static_cast<VideoEngine*>(p)); },
         {pVideo, m_pRoom, m_pSharing}},
        {"CVeneer::DestroyVideoEngine2",
         [&](void* p) { return m_veneer.DestroyVideoEngine2(static_cast<VideoEngine2*>(p)); },
         {pRoom, m_pVideo, m_pSharing}},
        {"CVeneer::DestroyASEngine",
         [&](void* p) { return m_veneer.DestroyASEngine(static_cast<ASEngine*>(p)); },
         {pSharing, m_pVideo, m_pRoom}},
    };
    for (const auto& [strSite, destroy, engines] : roots) {
        for (void* pEngine : engines) {
            m_log.Clear();
            // If a live engine of the fixture were accepted here, it would be destroyed under the
            // wrong type, and the fixture's destructor would fail on it later.
            EXPECT_EQ(destroy(pEngine), kInvalidArgument) << strSite;
            EXPECT_TRUE(m_log.Has(Refusal(strSite, pEngine))) << strSite << '\n' << m_log.Errors();
        }
        m_log.Clear();
        EXPECT_EQ(destroy(g_stranger), kInvalidArgument) << strSite;
        EXPECT_TRUE(m_log.Has(Refusal(strSite, g_stranger))) << strSite;
    }
    // The engines of the fixture are still live, and go in its teardown.
    EXPECT_NE(m_pVideo->GetVideoCapture(), nullptr);

    // A host may also destroy an engine through the destructor of any of its interfaces.
    ASEngine* pDeleted = Create(&GVeneer::CreateASEngine);
    // Deleting one interface takes the whole engine with it, so the engine has to leave the root's
    // set on this path too.
    delete pDeleted->GetASView();
    m_log.Clear();
    // From here on pDeleted is compared and printed as an address only.
    EXPECT_EQ(m_veneer.DestroyASEngine(pDeleted), kInvalidArgument);
    EXPECT_TRUE(m_log.Has(Refusal("CVeneer::DestroyASEngine", pDeleted)));
}

// Three threads take part: one is held inside Start, one destroys the same handle, and this one
// looks on. Destroy has to shut the handle to new calls first, then wait for the call inside, and
// only then return.
TEST_F(HandleTest, ADestroyWaitsForTheCallsThatAreInsideAndLetsNoNewOneIn)
{
    IVideoCapDevice* hDevice = HandOut(m_capture, MakeComponent<CFakeDevice>());
    VideoCaptureHandle hCapture = nullptr;
    ASSERT_OK(m_capture.CreateCapture(hDevice, nullptr, 30, &hCapture));
    EXPECT_OK(m_capture.DestroyDevice(hDevice));
    CEvent inside;
    CEvent go;
    // The hook runs within StartCapture, on the thread that called it, so the call stays inside
    // the handle until go is set. It can be set only now, since it sits on the capturer of the
    // capture made above.
    m_content.pCapturer->onStart = [&] {
        inside.Set();
        (void)go.Wait(); // It waits for ever, so it cannot time out.
    };

    std::thread caller([&] { EXPECT_OK(m_capture.StartCapture(hCapture)); });
    ASSERT_TRUE(inside.Wait(kPatienceMs));
    // Written by the destroying thread while this one reads it, hence atomic.
    std::atomic<bool> bDestroyed = false;
    std::thread destroyer([&] {
        EXPECT_OK(m_capture.DestroyCapture(hCapture));
        bDestroyed = true;
    });
    // Nothing signals that the destroying thread has got as far as its wait, so this polls for the
    // effect. As long as the handle is open StopCapture gets in. Once Destroy has shut it the
    // answer turns to kInvalidArgument, although Start is still running.
    EXPECT_TRUE(Eventually([&] { return m_capture.StopCapture(hCapture) == kInvalidArgument; }));
    // Start cannot have returned yet, as go is not set. A Destroy that had already come back would
    // have freed the capture under it.
    EXPECT_FALSE(bDestroyed) << "while Start runs";
    // Lets the calls unwind in turn: Start leaves the handle, and that ends the wait of the
    // Destroy.
    go.Set();
    caller.join();
    destroyer.join();
    EXPECT_TRUE(bDestroyed);
    // The handle is dead now, not merely closing, and a second destroy gets the usual refusal.
    EXPECT_EQ(m_capture.DestroyCapture(hCapture), kInvalidArgument);
}

// A Destroy waits for the calls inside the handle. Made from within such a call on the same thread
// it would wait for itself, so it is refused and must undo nothing.
TEST_F(HandleTest, ADestroyFromInsideACallOnTheSameHandleIsRefusedAndLeavesItLive)
{
    IVideoCapDevice* hDevice = HandOut(m_capture, MakeComponent<CFakeDevice>());
    VideoCaptureHandle hCapture = nullptr;
    ASSERT_OK(m_capture.CreateCapture(hDevice, nullptr, 30, &hCapture));
    EXPECT_OK(m_capture.DestroyDevice(hDevice));
    // As a host's sink that the call raised would, on the call's own thread.
    std::optional<KvResult> inside;
    m_content.pCapturer->onStart = [&] { inside = m_capture.DestroyCapture(hCapture); };

    EXPECT_OK(m_capture.StartCapture(hCapture));
    // kFailed and not kInvalidArgument: the handle is good, only the moment is wrong.
    EXPECT_EQ(inside, kFailed);
    EXPECT_TRUE(m_log.Has(std::string("CVeneer_VideoCapture::DestroyCapture() called from inside a call on the same "
                                      "handle! handle = ") +
                          TracedHandle(hCapture) + "."))
        << m_log.Errors();

    // Otherwise the next Start would run the nested destroy again.
    m_content.pCapturer->onStart = nullptr;
    // Shows that the refused destroy left the handle open to new calls, and not half shut.
    EXPECT_OK(m_capture.StartCapture(hCapture));
    EXPECT_OK(m_capture.DestroyCapture(hCapture));
}

// A host's slip: two of its threads switch the same element of one handle at once. Each switch is served whole.
TEST_F(HandleTest, SwitchesOfOneHandleFromTwoThreadsAtOnceTakeTurns)
{
    Channels channels;
    ASSERT_NO_FATAL_FAILURE(CreateChannels(channels));
    ASParseHandle hASParse = nullptr;
    ASViewHandle hView = nullptr;
    ASSERT_OK(m_asParse.CreateParseChannel(NextSSRC(), &hASParse));
    ASSERT_OK(m_view.CreateView(nullptr, &hView));
    // The pause and resume pair in the table acts on this callback, so it is switched on
    // beforehand.
    ASSERT_OK(m_asRecv.EnableASData2PaneClientLiteCB(channels.hASRecv, 1));

    const struct
    {
        const char* szSwitch;
        // True and false are the two ends of a switch and not always on and off: for the
        // receiver's output true stops it, and for the pane renderer true pauses it.
        std::function<KvResult(bool)> flip;
    } switches[] = {
        {"room receiver's data callback", [&](bool b) { return m_recv2.EnableVideoDataCB(channels.hRecv2, b); }},
        {"receiver's data callback", [&](bool b) { return m_recv.EnableVideoDataCB(channels.hRecv, b); }},
        {"receiver's output", [&](bool b) { return m_recv.StopOutput(channels.hRecv, b); }},
        {"capture's data callback", [&](bool b) { return m_capture.EnableVideoDataCB(channels.hCapture, b); }},
        {"capture's camera controller",
         [&](bool b) {
             // Where an element has separate operations to make and to remove it, the two are
             // folded into one flag, so that the loop below can treat all the rows alike.
             return b ? m_capture.VideoCameraPTZFCreate(channels.hCapture, kPTZFThroughCamera, nullptr)
                      : m_capture.VideoCameraPTZFDestroy(channels.hCapture);
         }},
        {"capture's beautifier", [&](bool b) { return m_capture.EnableFaceBeautification(channels.hCapture, b); }},
        {"capture's background extractor",
         [&](bool b) {
             return b ? m_capture.BackgroundExtract_Add(channels.hCapture)
                      : m_capture.BackgroundExtract_Remove(channels.hCapture);
         }},
        {"sharing receiver's data callback", [&](bool b) { return m_asRecv.EnableASDataCB(channels.hASRecv, b); }},
        {"sharing receiver's pane renderer",
         [&](bool b) {
             return b ? m_asRecv.PauseASData2PaneClientLiteCB(channels.hASRecv)
                      : m_asRecv.ResumeASData2PaneClientLiteCB(channels.hASRecv);
         }},
        {"sharing video receiver's pane callback",
         [&](bool b) { return m_asVideoRecv.EnableASData2PaneClientLiteCB(channels.hASVideoRecv, b); }},
        {"sharing parser's cursor callback", [&](bool b) { return m_asParse.EnableASCursorDataCB(hASParse, b); }},
        {"view's feed", [&](bool b) { return b ? m_view.EnableFeed(hView) : m_view.DisableFeed(hView); }},
    };
    constexpr int kFlips = 500;
    for (const auto& [szSwitch, flip] : switches) {
        // A lambda cannot capture a structured binding by name in C++17, so flip is captured
        // through an initialiser. It stays a reference into the table, which outlives both
        // threads.
        const auto flipper = [&flip = flip] {
            // Even rounds pass true and odd ones false, so with 500 flips each thread ends on i =
            // 499, which is false. Whichever thread finishes last, the switch is left at false.
            for (int i = 0; i < kFlips; ++i)
                (void)flip(i % 2 == 0); // a switch that cannot be made here is refused alike each time
        };
        std::thread other(flipper);
        // The test's own thread does the same flips, so two threads work on one element at once.
        flipper();
        other.join();
        // The element is already at false, so this also asks that switching to false twice is
        // accepted. If an overlap had spoilt its state, this is where it would show.
        EXPECT_OK(flip(false)) << szSwitch;
    }

    EXPECT_OK(m_view.DestroyView(hView));
    EXPECT_OK(m_asParse.DestroyParseChannel(hASParse));
    DestroyChannels(channels);
}

// A host's sink that switches its capture's data callback off from inside that callback, where the camera's frame
// holds the locks of the capture's chain, while another of its threads is in the middle of a switch of the same
// capture that needs those locks. Neither may wait for the other.
TEST_F(HandleTest, ASwitchFromInsideACallbackIsRefusedWhileAnotherThreadSwitchesTheSameHandle)
{
    OwnCapture own;
    ASSERT_NO_FATAL_FAILURE(OpenCaptureWithDataCB(own));
    VideoCapture& capture = own.Capture();

    // The two events force one order: the beautifier's switch is under way before the frame comes,
    // and it goes on only when the callback has begun.
    CEvent switching;
    CEvent inCallback;
    bool bHeldUp = false; // Only the beautifier's creation, the first.
    // Set before the other thread starts, because it is that thread's switch that runs into it.
    m_content.onCreation = [&] {
        // The exchange returns the old value: false for the first creation, which goes on to be
        // held, and true for later ones, which return at once.
        if (std::exchange(bHeldUp, true))
            return;
        switching.Set();
        (void)inCallback.Wait(); // It waits for ever, so it cannot time out.
    };
    std::thread other([&] { EXPECT_OK(capture.EnableFaceBeautification(own.hCapture, 1)); });
    // From here on the other thread is in the middle of its switch and cannot finish it before
    // inCallback is set.
    ASSERT_TRUE(switching.Wait(kPatienceMs));
    std::optional<KvResult> fromInside;
    own.sink.onFrame = [&] {
        // Released before the nested switch is tried, so the other thread can run on to the locks
        // that this frame holds. If the nested switch then waited for the other, each would wait
        // for the other for good.
        inCallback.Set();
        fromInside = capture.EnableVideoDataCB(own.hCapture, 0);
    };
    m_content.pCapturer->Deliver(MakeFrame({vtI420, 64, 48}));
    // Joined only after Deliver has returned, for the other thread may need the locks that the
    // frame held until then.
    other.join();

    // The hook refers to locals of this test and would otherwise be called for whatever is created
    // later.
    m_content.onCreation = nullptr;
    // The refusal is kFailed: the handle is live, and the same call succeeds below once nobody
    // else is switching.
    EXPECT_EQ(fromInside, kFailed);
    EXPECT_TRUE(m_log.Has("CVeneer_VideoCapture_Unit::EnableVideoDataCB() called from inside a callback while another "
                          "thread switches the same handle!"))
        << m_log.Errors();
    // Both switches can be made once the other is done.
    own.sink.onFrame = nullptr;
    // With no other switch under way, the call that was refused is now made from outside the
    // callback and has to succeed.
    EXPECT_OK(capture.EnableVideoDataCB(own.hCapture, 0));
    EXPECT_OK(capture.EnableFaceBeautification(own.hCapture, 0));
    CloseCapture(own);
}

// A host's sink that takes the camera's controller out from inside the capture's data callback, while another of its
// threads steers the camera and waits, inside the controller, for the camera that is busy with the very frame that
// the callback is in. The switch must not wait for that steer: the controller lives on under it until it returns.
TEST_F(HandleTest, ASwitchFromInsideACallbackDoesNotWaitForAUseThatWaitsForTheCallback)
{
    OwnCapture own;
    ASSERT_NO_FATAL_FAILURE(OpenCaptureWithDataCB(own));
    VideoCapture& capture = own.Capture();
    // Needed before the hook below, which is set on the controller that this call makes.
    ASSERT_OK(capture.VideoCameraPTZFCreate(own.hCapture, kPTZFThroughCamera, nullptr));

    CEvent steering;
    // Set in two places below, and it has to stay set: a steer that reaches its wait late must
    // still pass.
    CEvent cameraFree(CEvent::Kind::ManualReset); // Set once the camera has delivered its frame.
    // Runs inside the controller, so the steer is using it for as long as the camera is busy.
    m_content.pControllor->onStop = [&] {
        steering.Set();
        (void)cameraFree.Wait(); // It waits for ever, so it cannot time out.
    };
    std::optional<KvResult> steered;
    std::thread steerer([&] { steered = capture.VideoCameraPTZFStop(own.hCapture, 1, 0, 0, 0); });
    // Kept and checked at the end. Leaving the test here would destroy threads that have not been
    // joined, and that ends the process.
    const bool bSteering = steering.Wait(kPatienceMs);
    std::optional<KvResult> fromInside;
    // The nested call takes away the very controller that the steering thread is in.
    own.sink.onFrame = [&] { fromInside = capture.VideoCameraPTZFDestroy(own.hCapture); };
    CEvent delivered;
    // The frame gets a thread of its own, so that this one can give up after a time if the
    // callback hangs.
    std::thread camera([&] {
        m_content.pCapturer->Deliver(MakeFrame({vtI420, 64, 48}));
        // The steer is let go only after the callback has returned. A destroy in that callback
        // that waited for the steer would therefore never come back.
        cameraFree.Set();
        delivered.Set();
    });
    // A timeout here is how the hang shows itself.
    const bool bDelivered = delivered.Wait(kPatienceMs);
    cameraFree.Set(); // Lets a hung steer go, so that the test ends.
    // Both threads must have ended before fromInside and steered are read, since neither variable
    // has a lock.
    camera.join();
    steerer.join();

    EXPECT_TRUE(bSteering);
    EXPECT_TRUE(bDelivered) << "the switch from inside the callback waited for the steer that waited for it";
    EXPECT_EQ(fromInside, kOk);
    EXPECT_EQ(steered, kFailed); // What the controller answered: the fake one refuses every motion.
    // The controller is gone.
    own.sink.onFrame = nullptr;
    m_log.Clear();
    // The result is kFailed both with the controller and without it, so only the trace below tells
    // that the controller has gone.
    EXPECT_EQ(capture.VideoCameraPTZFStop(own.hCapture, 1, 0, 0, 0), kFailed);
    EXPECT_TRUE(m_log.Has("VideoCameraPTZFStop() NULL == m_pPTZFControllor.")) << m_log.Errors();
    CloseCapture(own);
}

// Passes every trace on to the log, and holds the first thread that traces a given text until it is released, as
// if that thread were slow at that point of its call. It outlives the engines that trace to it.
class CHeldTrace final : public ITraceSink
{
public:
    // Takes the log's place as the sink for all modules, so traces reach the log only by way of
    // OnTrace from now on.
    explicit CHeldTrace(CTraceLog& log) : m_log(log) { SetTraceSink(kAllModules, kDefaultTraceLevels, this); }
    // Puts the log back as the sink, so that no later trace is sent to an object that no longer
    // exists.
    ~CHeldTrace() { SetTraceSink(kAllModules, kDefaultTraceLevels, &m_log); }
    // The address of this object is registered as the sink. A copy would have its own events, and
    // its destructor would unhook the one in use.
    CHeldTrace(const CHeldTrace&) = delete;
    CHeldTrace& operator=(const CHeldTrace&) = delete;

    // Arms the hold for one match, and null disarms it. Only the pointer is kept, so the text must
    // live until it is matched or disarmed; the texts used here are literals.
    void HoldAt(const char* szText)
    {
        const std::lock_guard lock(m_mutex);
        m_szHeldAt = szText;
    }

    // May be called by several threads at once. The text goes to the log first, so a held thread's
    // trace can already be found there while the thread waits.
    void OnTrace(TraceModule module, TraceLevel level, const char* szText, uint32_t ulLength) override
    {
        m_log.OnTrace(module, level, szText, ulLength);
        // Holds has let go of the mutex by the time it returns, so the wait inside this branch
        // blocks neither HoldAt nor the traces of other threads.
        if (Holds(szText)) {
            held.Set();
            (void)released.Wait(); // It waits for ever, so it cannot time out.
        }
    }

    // Each of the two events is set once and waited for once in a case: held tells the test that
    // the thread has stopped, and released lets that thread go on.
    CEvent held;
    CEvent released;

private:
    // Tests and disarms in one step under the lock, so that of two threads with a matching text
    // only one is held.
    bool Holds(const char* szText)
    {
        const std::lock_guard lock(m_mutex);
        // The null check comes first, as strstr must not be given a null text to look for. A match
        // anywhere in the trace is enough.
        if (!m_szHeldAt || !std::strstr(szText, m_szHeldAt))
            return false;
        // Disarmed before the wait, so a callback that traces the same text while the first thread
        // is held passes through.
        m_szHeldAt = nullptr;
        return true;
    }

    CTraceLog& m_log;
    std::mutex m_mutex;
    const char* m_szHeldAt = nullptr;
};

// A host's sink that steers its camera, uses its background extractor, feeds its view or switches an element from
// inside a callback of that handle, while another of the host's threads is in the middle of a call that only uses an
// element of the same handle (held up where it traces). Nothing is being switched, so nothing is refused.
TEST_F(HandleTest, ACallbackIsRefusedNothingWhileAnotherThreadMerelyUsesTheSameHandle)
{
    // One sink serves both engines, so a capture's frame and a view's event lead to the same
    // pending call.
    struct CCallingSink final : VideoEngineSink, ASEngineSink
    {
        KvResult OnCaptureVideoData(VideoCaptureHandle, const uint8_t*, uint32_t, const VideoFormat*,
                                    const VideoRegion*) override
        {
            return Call();
        }
        KvResult OnASViewControlEvent(ASViewHandle, const void*, uint32_t, uint32_t) override { return Call(); }
        KvResult Call()
        {
            // The pending call is taken out before it runs, so it is made once even if the
            // callback is raised again, also from within that call.
            if (call)
                result = std::exchange(call, nullptr)();
            return kOk;
        }
        std::function<KvResult()> call;
        // Empty until the pending call has run, which tells a callback that never came from one
        // that was refused.
        std::optional<KvResult> result;
    } sink;
    // Made before the engines, which trace through it, and still in place when they are destroyed
    // at the end of the test.
    CHeldTrace trace(m_log);
    VideoEngine* pVideo = nullptr;
    ASEngine* pSharing = nullptr;
    ASSERT_OK(m_veneer.CreateVideoEngine(&sink, &pVideo));
    ASSERT_OK(m_veneer.CreateASEngine(&sink, &pSharing));
    VideoCapture& capture = *pVideo->GetVideoCapture();
    ASView& view = *pSharing->GetASView();
    IVideoCapDevice* hDevice = HandOut(capture, MakeComponent<CFakeDevice>());
    VideoCaptureHandle hCapture = nullptr;
    ASViewHandle hView = nullptr;
    ASSERT_OK(capture.CreateCapture(hDevice, nullptr, 30, &hCapture));
    EXPECT_OK(capture.DestroyDevice(hDevice));
    ASSERT_OK(capture.EnableVideoDataCB(hCapture, 1));
    // The script has to be told of views before the view below is created.
    m_content.bViews = true;
    ASSERT_OK(view.CreateView(nullptr, &hView));
    ASSERT_OK(view.EnableFeed(hView));
    const uint8_t picture[6] = {};

    const auto raiseFromCapture = [&] { m_content.pCapturer->Deliver(MakeFrame({vtI420, 64, 48})); };
    // The view's handle is used as the sink of control events that it also is, which raises
    // OnASViewControlEvent without a remote side.
    const auto raiseFromView = [&] { (void)static_cast<IASControlSink*>(hView)->OnControlEvent(nullptr, 0, 0); };
    // This and the next call each play both parts: in one case the call that is held up, in
    // another the call from inside the callback.
    const auto steer = [&] { return capture.VideoCameraPTZFStop(hCapture, 1, 0, 0, 0); };
    const auto useExtractor = [&] { return capture.BackgroundExtract_EnableHardwareAcceleration(hCapture, 0); };
    const struct
    {
        const char* szCase;
        // Null means that the case takes over the state the case before it left, so the order of
        // the rows matters.
        std::function<void()> prepare;
        // Must be a trace that the other call is sure to write. In each row that is the trace of
        // its own failure, brought about by a missing element or a null picture.
        const char* szHeldAt; // What the other thread traces on its way.
        std::function<KvResult()> other;
        KvResult otherResult;
        std::function<void()> raise;
        std::function<KvResult()> fromInside;
    } cases[] = {
        {"steer while the other uses the extractor",
         [&] { ASSERT_OK(capture.VideoCameraPTZFCreate(hCapture, kPTZFThroughCamera, nullptr)); },
         "BackgroundExtract_EnableHardwareAcceleration() not add.", useExtractor, kFailed, raiseFromCapture, steer},
        {"use the extractor while the other steers",
         [&] {
             // The held text of this row is the one traced when there is no controller, so the
             // controller of the first row has to go. The third row relies on its still being
             // absent.
             ASSERT_OK(capture.VideoCameraPTZFDestroy(hCapture));
             ASSERT_OK(capture.BackgroundExtract_Add(hCapture));
         },
         "VideoCameraPTZFStop() NULL == m_pPTZFControllor.", steer, kFailed, raiseFromCapture, useExtractor},
        {"switch the beautifier on while the other steers", nullptr, "VideoCameraPTZFStop() NULL == m_pPTZFControllor.",
         steer, kFailed, raiseFromCapture, [&] { return capture.EnableFaceBeautification(hCapture, 1); }},
        {"feed the view while the other feeds", nullptr, "FeedI420Data() invalid argument.",
         [&] { return view.FeedI420Data(hView, nullptr, 0, 2, 2); }, kInvalidArgument, raiseFromView,
         [&] { return view.FeedI420Data(hView, picture, sizeof picture, 2, 2); }},
    };
    for (const auto& c : cases) {
        if (c.prepare)
            ASSERT_NO_FATAL_FAILURE(c.prepare()) << c.szCase;
        m_log.Clear();
        std::optional<KvResult> otherResult;
        // Armed before the thread starts, or its trace could slip by unheld.
        trace.HoldAt(c.szHeldAt);
        std::thread other([&] { otherResult = c.other(); });
        // Keeps the result of the case before from passing for this one.
        sink.result.reset();
        if (trace.held.Wait(kPatienceMs)) {
            // Handed over only while the other thread is held, so the call from inside certainly
            // overlaps with it.
            sink.call = c.fromInside;
            c.raise();
            // Only after the callback has returned. If the nested call had to wait for the held
            // one, the test would hang in raise.
            trace.released.Set();
        } else {
            ADD_FAILURE() << c.szCase << ": the other call never traced that";
            // Disarms the hold, so that a trace that comes too late does not stop the thread that
            // is joined next.
            trace.HoldAt(nullptr);
        }
        other.join();
        EXPECT_EQ(sink.result, kOk) << c.szCase << '\n' << m_log.Errors();
        EXPECT_EQ(otherResult, c.otherResult) << c.szCase;
        // The two results alone do not exclude a refusal somewhere on the way, so the log is
        // searched for its words too.
        EXPECT_FALSE(m_log.Has("called from inside a callback")) << c.szCase;
    }

    // The view and the capture go first, while the engines that own their facades are still there.
    EXPECT_OK(view.DestroyView(hView));
    EXPECT_OK(capture.DestroyCapture(hCapture));
    EXPECT_OK(m_veneer.DestroyASEngine(pSharing));
    EXPECT_OK(m_veneer.DestroyVideoEngine(pVideo));
}

// A host's slip: one thread steers the camera, uses the extractor or feeds the view while another switches that
// element on and off. Each use finds the element there, with its answer, or gone, with the failure of a use without it.
TEST_F(HandleTest, AnElementInUseOutlivesASwitchOnAnotherThreadThatLetsGoOfIt)
{
    Channels channels;
    ASSERT_NO_FATAL_FAILURE(CreateChannels(channels));
    m_content.bViews = true;
    ASViewHandle hView = nullptr;
    ASSERT_OK(m_view.CreateView(nullptr, &hView));
    const VideoCaptureHandle hCapture = channels.hCapture;
    const uint8_t picture[6] = {};

    const struct
    {
        const char* szElement;
        std::function<KvResult(bool)> flip;
        std::function<KvResult()> use;
        // The answer of a use that finds the element gone. It must come from the missing element
        // and not from the handle, which stays live throughout.
        KvResult withoutIt;
    } elements[] = {
        {"camera controller",
         [&](bool b) {
             return b ? m_capture.VideoCameraPTZFCreate(hCapture, kPTZFThroughCamera, nullptr)
                      : m_capture.VideoCameraPTZFDestroy(hCapture);
         },
         [&] { return m_capture.VideoCameraPTZFStart(hCapture, 1, 0, 0, 0, 100); }, kFailed},
        {"background extractor",
         [&](bool b) {
             return b ? m_capture.BackgroundExtract_Add(hCapture) : m_capture.BackgroundExtract_Remove(hCapture);
         },
         [&] { return m_capture.BackgroundExtract_EnableHardwareAcceleration(hCapture, 0); }, kFailed},
        {"view's feed", [&](bool b) { return b ? m_view.EnableFeed(hView) : m_view.DisableFeed(hView); },
         [&] { return m_view.FeedI420Data(hView, picture, sizeof picture, 2, 2); }, kFailed},
    };
    // An even number, so the switcher's last flip is i = 499, which takes the element away, and
    // the handles are destroyed without it.
    constexpr int kTimes = 500;
    for (const auto& [szElement, flip, use, withoutIt] : elements) {
        // Here each flip has to succeed, unlike in the test of two switching threads: only one
        // thread switches, and a use on another must not get in its way.
        std::thread switcher([&flip = flip] {
            for (int i = 0; i < kTimes; ++i)
                EXPECT_OK(flip(i % 2 == 0));
        });
        // Gathers the codes that are neither of the two allowed answers, each followed by a space,
        // so a failure shows them all at once instead of up to 500 separate messages.
        std::string strOdd;
        for (int i = 0; i < kTimes; ++i) {
            if (const KvResult result = use(); result != kOk && result != withoutIt)
                strOdd += std::to_string(result) + ' ';
        }
        switcher.join();
        EXPECT_EQ(strOdd, "") << szElement;
        // Neither thread is in a callback, so the refusal meant for callbacks must not turn up
        // here.
        EXPECT_FALSE(m_log.Has("called from inside a callback")) << szElement;
    }

    EXPECT_OK(m_view.DestroyView(hView));
    DestroyChannels(channels);
}

// The set alone, as an engine's teardown forgets the handles of its facades that the host has left: a host that
// destroys an engine while its threads still use it.
TEST(HandleSetTest, ForgettingAnIssuerLeavesTheCallsInsideAndTheDestroysThatWaitTheirEntries)
{
    using Withdrawal = CHandleSet::Withdrawal;
    // There is one set for the whole process, so the test has to leave no entry of its own behind.
    CHandleSet& set = CHandleSet::Instance();
    // The kind and the issuer are told apart by address. Both bytes hold 0, yet they are separate
    // objects and so separate tags.
    const char kind = 0;
    const char issuer = 0;
    alignas(16) static uint8_t handle[16];

    set.Issue(handle, &kind, &issuer);
    // Filled in by Enter and handed back to Leave, which is how the set knows which call is
    // ending.
    CHandleSet::CCall inside;
    ASSERT_TRUE(set.Enter(handle, &kind, &issuer, inside));
    // Called with a call still inside, on the very thread that is to end that call. If Forget
    // waited, the test would hang here.
    set.Forget(&issuer);
    CHandleSet::CCall late;
    // Forgetting shuts the handle to new calls at once, though the earlier call is still inside.
    EXPECT_FALSE(set.Enter(handle, &kind, &issuer, late));
    // The entry has to outlast Forget until this point, for the call inside still refers to it.
    set.Leave(inside);
    // The issuer's handles were forgotten, so nothing is left to withdraw.
    EXPECT_EQ(set.Withdraw(handle, &kind, &issuer), Withdrawal::kNotLive);

    // Its address handed out anew, with a call inside and a Destroy waiting for it when the issuer goes.
    set.Issue(handle, &kind, &issuer);
    ASSERT_TRUE(set.Enter(handle, &kind, &issuer, inside));
    std::optional<Withdrawal> withdrawal;
    // Blocks on the call that is still inside, hence a thread of its own.
    std::thread destroyer([&] { withdrawal = set.Withdraw(handle, &kind, &issuer); });
    EXPECT_TRUE(Eventually([&] {
        CHandleSet::CCall probe;
        const bool bLive = set.Enter(handle, &kind, &issuer, probe);
        // A probe that got in must leave again. If it stayed, the Withdraw would wait for it as
        // well and never end.
        if (bLive)
            set.Leave(probe);
        return !bLive;
    }));
    // The Withdraw is waiting on the entry at this moment, so Forget must not take the entry away
    // from under it.
    set.Forget(&issuer);
    set.Leave(inside);
    destroyer.join();
    // kDone and not kNotLive: the Withdraw had claimed the handle before the issuer was forgotten,
    // so it completes as if nothing had come between.
    EXPECT_EQ(withdrawal, Withdrawal::kDone);

    // The address can be issued once more, which shows that neither round left a trace of itself,
    // and the withdrawal takes the last entry out of the shared set.
    set.Issue(handle, &kind, &issuer);
    EXPECT_EQ(set.Withdraw(handle, &kind, &issuer), Withdrawal::kDone);
}

} // namespace
} // namespace vantu::test
