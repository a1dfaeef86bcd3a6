// Room calls through the facade, in real time: the repeater in front of a sender sets the pace.
#include "core/ref_ptr.h"
#include "room_peer.h"
#include "send/ladders.h"
#include "support/engine_fixture.h"
#include "support/wait.h"
#include "tov/support/scenes.h"
#include "vantu/sharing_send_channel.h"
#include "vantu/veneer.h"

#include <atomic>

namespace vantu::test {
namespace {

// Level 3 of H.264 allows 1620 macroblocks in a picture, and 864x480 takes exactly 54 x 30 = 1620.
// The tests expect this size for content and kSize360p for camera pictures from the same sender.
constexpr Resolution kContentSize{864, 480}; // of level 3

GVeneer& Veneer()
{
    return *static_cast<GVeneer*>(GetAPISet(kApiSetVeneer));
}

ByteVector Plain(Resolution size, Rgb colour)
{
    return CTestPicture(VIDEOFMT_I420, size.ulWidth, size.ulHeight, Solid(colour)).Bytes();
}

// A plane of 255 goes ahead of the picture: 256 bytes, then 384 of I420, 640 in all. The calls
// that take an overlay get its width and height but no length, so the buffer must have just this
// layout.
ByteVector Overlay(Rgb colour)
{
    ByteVector picture = Plain({16, 16}, colour);
    picture.insert(picture.begin(), 16 * 16, 255);
    return picture;
}

// An engine with a sender. Its packets go to a far end and, when there is one, to its own receiver.
class CRoom final : private VideoEngine2Sink
{
public:
    explicit CRoom(uint32_t level_idc)
    {
        EXPECT_EQ(Veneer().CreateVideoEngine2(this, &pEngine), kOk);
        EXPECT_EQ(Send().CreateSendChannel(kRoomSSRC, kRoomPayloadType, kVideoChannelTypeH264, 0, &hSend), kOk);
        const H264Capability capability = Capability(66, level_idc);
        EXPECT_EQ(Send().SetCapabilityParameter(hSend, &capability, true), kOk);
    }
    // The sender goes first, as its packets are handed to hRecv. That handle is null unless
    // ReceiveItself was called, so the result of destroying it is not checked. The peer's faults
    // are read last, once the engine that feeds it is gone.
    ~CRoom()
    {
        EXPECT_EQ(Send().DestroySendChannel(hSend), kOk);
        Recv().DestroyRecvChannel(hRecv);
        Veneer().DestroyVideoEngine2(pEngine);
        EXPECT_EQ(peer.Faults(), 0u);
    }

    VideoSendChannel2& Send() const { return *pEngine->GetVideoSendChannel2(); }
    VideoRecvChannel2& Recv() const { return *pEngine->GetVideoRecvChannel2(); }

    // Takes the sender's own SSRC and payload type, as the packets that SendRtpPacket loops back
    // carry them. CGateway calls this before it inserts a picture, so the receiver gets the stream
    // from its start.
    void ReceiveItself()
    {
        EXPECT_EQ(Recv().CreateRecvChannel(kRoomSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0, &hRecv), kOk);
    }

    KvResult Insert(Resolution size, Rgb colour, bool bContent = false) const
    {
        // The picture is a temporary that lives only until the call returns.
        return Send().InsertOneFrame(hSend, Plain(size, colour).data(), size.ulWidth, size.ulHeight, bContent);
    }

    // Plays the stream at the far end until a picture meets the condition.
    bool PlaysUntil(const std::function<bool(const SentPicture&)>& condition)
    {
        // Every picture taken is decoded, even after the condition is met, since later ones may be
        // predicted from it. The condition is not asked again once met, so the decoder may end on
        // a later picture than the one that met it.
        return Eventually([&] {
            bool bMet = false;
            for (const SentPicture& picture : peer.TakePictures()) {
                EXPECT_EQ(m_decoder.DecodeNals(picture.nals), Code_Ok);
                bMet = bMet || condition(picture);
            }
            return bMet;
        });
    }

    struct Spot
    {
        int x;
        int y;
        Rgb colour;
    };

    // True once a picture of that size has each spot's colour to within 24. The size is compared
    // first, so no spot is read from a picture of another size. With no spots the size alone
    // decides. Pictures sent before a change are played here too, so a spot proves the change only
    // if it looked different before.
    bool Shows(Resolution size, std::initializer_list<Spot> spots)
    {
        return PlaysUntil([&](const SentPicture&) {
            const CTestPicture shown = m_decoder.Picture();
            const auto isRight = [&](const Spot& at) { return Distance(shown.ColourAt(at.x, at.y), at.colour) < 24; };
            return Resolution{uint32_t(shown.Width()), uint32_t(shown.Height())} == size &&
                   std::ranges::all_of(spots, isRight);
        });
    }

    // Reads the picture decoded last, so something must have been played before. A picture of one
    // plain colour gives about 0, whatever the colour.
    int LumaRange() const
    {
        const auto [uLeast, uMost] = std::ranges::minmax(std::span(m_decoder.buffer).first(m_decoder.pic.Length[0]));
        return uMost - uLeast;
    }

    CRoomPeer peer;
    VideoEngine2* pEngine = nullptr;
    VideoSend2Handle hSend = nullptr;
    VideoRecv2Handle hRecv = nullptr;
    // Atomic, so that a test can read it whichever thread the engine calls back on.
    std::atomic<int> nPicturesHandedOut = 0;

private:
    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) override
    {
        // The result is ignored: a room that does not receive itself passes a null handle here,
        // and that must not look like a failed send. Only the far end's answer goes back to the
        // sender.
        Recv().ReceiveRTPPacket(hRecv, pData, ulLen, NowMs());
        return peer.SendRtpPacket(ulSSRC, pData, ulLen);
    }
    KvResult OnRecv2VideoData(uint32_t ulSSRC, const uint8_t*, uint32_t, const VideoFormat* pFormat,
                              const VideoRegion*) override
    {
        // Adds 1 only for a picture of this room's stream at 352x288, the size the tests insert
        // into a gateway's room. One of another size or format would leave the count as it was,
        // and the test that compares it would fail.
        nPicturesHandedOut += ulSSRC == kRoomSSRC && *pFormat == VideoFormat{vtI420, 352, 288};
        return kOk;
    }

    CTestDecoder m_decoder;
};

// A room system, relayed into a camera stream that the same engine receives again.
class CGateway final : private VideoEngineSink
{
public:
    // A picture inserted into the room goes out of its sender, back into its own receiver, from
    // there into m_hSend as a camera stream, and through SendRtpPacket to hRecv, where a test
    // connects what it wants to feed. ReceiveItself has to come before the connection, as it fills
    // in room.hRecv.
    CGateway()
    {
        EXPECT_EQ(Veneer().CreateVideoEngine(this, &m_pEngine), kOk);
        const EncodeParam level = MakeLevel({{kSize180p, 15, 200'000}});
        const EncodeControllerInfo info = MakeInfo(kConnectMultiLayer);
        const OperationPoint point{320, 180, 15, 0};
        EXPECT_EQ(Recv().CreateRecvChannel(kSSRC, 0, &hRecv), kOk);
        EXPECT_EQ(Send().CreateSendChannel(kSSRC, 0, &m_hSend), kOk);
        Send().SetEncodeParamList(m_hSend, &level, 1, &info);
        Send().UpdateLevelThresold(m_hSend, 0);
        Send().SetOperationPoints(m_hSend, &point, 1);
        room.ReceiveItself();
        EXPECT_EQ(room.Recv().ConnectToSendChannel(room.hRecv, m_hSend), kOk);
    }
    ~CGateway()
    {
        // The room's receiver still feeds m_hSend, so it is disconnected before that channel goes.
        // The room is a member and outlives this body, so its handle is still good here.
        EXPECT_EQ(room.Recv().DisconnectFromSendChannel(room.hRecv, m_hSend), kOk);
        Send().DestroySendChannel(m_hSend);
        Recv().DestroyRecvChannel(hRecv);
        Veneer().DestroyVideoEngine(m_pEngine);
    }

    VideoRecvChannel& Recv() const { return *m_pEngine->GetVideoRecvChannel(); }

    // Level 2 allows 396 macroblocks, just the 22 x 18 of a 352x288 picture, so what the tests
    // insert need not be made smaller.
    CRoom room{20};
    VideoRecvHandle hRecv = nullptr;

private:
    // Two gateways can use the same SSRC at once, as each has an engine of its own.
    static constexpr uint32_t kSSRC = 5;

    VideoSendChannel& Send() const { return *m_pEngine->GetVideoSendChannel(); }
    KvResult SendRtpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        return Recv().ReceiveRTPPacket(hRecv, pData, ulLen, NowMs());
    }

    VideoEngine* m_pEngine = nullptr;
    VideoSendHandle m_hSend = nullptr;
};

// The capture sources belong to m_pEngine and the sender they feed to the engine inside m_room.
// The destructor's body destroys the first while m_room still lives, so each test disconnects and
// destroys its sources itself.
class RoomFacadeTest : public EngineTest
{
protected:
    RoomFacadeTest() { EXPECT_EQ(Veneer().CreateVideoEngine(nullptr, &m_pEngine), kOk); }
    ~RoomFacadeTest() override { Veneer().DestroyVideoEngine(m_pEngine); }

    VideoCapture& Capture() const { return *m_pEngine->GetVideoCapture(); }

    VideoEngine* m_pEngine = nullptr;
    CRoom m_room{30};
};

TEST_F(RoomFacadeTest, TheLoginScreenGoesOutAndAPliYieldsAnIdr)
{
    IHBLoginSource* hLogin = nullptr;
    ASSERT_EQ(Capture().HBLoginSource_Create(&hLogin), kOk);
    EXPECT_EQ(Capture().ConnectHBLoginToSendChannel2(hLogin, m_room.hSend), kOk);
    EXPECT_EQ(Capture().HBLoginSource_UIEnterMeetingID(hLogin, "123456789", "ABCDE", 0), kOk);
    Capture().HBLoginSource_Start(hLogin);
    EXPECT_TRUE(m_room.Shows(kSize360p, {}));
    // Shows was given no spots, so an empty picture of the right size would have passed. The
    // spread of luma proves that something is drawn.
    EXPECT_GT(m_room.LumaRange(), 100);
    // The login source holds the sender's input, so an inserted picture is refused.
    EXPECT_EQ(m_room.Insert(kSize180p, kRed), kInputOwned);

    const ByteVector pli = Pli(kRoomSSRC);
    m_room.pEngine->ReceiveRTCPPacket(pli.data(), static_cast<uint32_t>(pli.size()));
    // The IDR picture that began the stream was already played by Shows, so one that comes now
    // answers the PLI.
    EXPECT_TRUE(m_room.PlaysUntil(&SentPicture::StartsStream));

    EXPECT_EQ(Capture().DisconnectHBLoginFromSendChannel2(hLogin, m_room.hSend), kOk);
    Capture().HBLoginSource_Destroy(hLogin);
    // Clears what was sent while the source was connected, so that the next picture seen came
    // after it had gone.
    m_room.peer.TakePictures();
    EXPECT_TRUE(Eventually([&] { return !m_room.peer.TakePictures().empty(); })) << "the last picture goes on";
}

TEST_F(RoomFacadeTest, InsertedPicturesAreFittedAndOverlaid)
{
    const ByteVector logo = Overlay(kWhite);
    // The square is scaled to 360x360 and centred in 640x360, so it covers x from 140 to 500: x =
    // 320 is red and x = 100 lies in the black bar.
    EXPECT_EQ(m_room.Insert({800, 800}, kRed), kOk);
    EXPECT_TRUE(m_room.Shows(kSize360p, {{320, 180, kRed}, {100, 180, kBlack}}));
    // The corners are fractions of the picture sent: 0.4 to 0.6 is x 256 to 384 and y 144 to 216,
    // which takes in (320,180) but not (320,40). Red is not inserted again; the sender's repeats
    // of it gain the overlay and later lose it.
    EXPECT_EQ(m_room.Send().AddPicture(m_room.hSend, 1, logo.data(), 16, 16, 0.4f, 0.4f, 0.6f, 0.6f), kOk);
    EXPECT_TRUE(m_room.Shows(kSize360p, {{320, 180, kWhite}, {320, 40, kRed}}));
    EXPECT_EQ(m_room.Send().DelPicture(m_room.hSend, 1), kOk);
    EXPECT_TRUE(m_room.Shows(kSize360p, {{320, 180, kRed}}));
    // Only the content flag lifts the size to 864x480: the picture itself is 640x360, and a camera
    // picture would stay so.
    EXPECT_EQ(m_room.Insert(kSize360p, kBlue, true), kOk);
    EXPECT_TRUE(m_room.Shows(kContentSize, {{10, 10, kBlue}}));
    EXPECT_TRUE(Failed(m_room.Send().InsertOneFrame(m_room.hSend, nullptr, 16, 16, false)));
}

TEST_F(RoomFacadeTest, TwoRelayedRoomsAreMixedUnderAnOverlay)
{
    CGateway gateways[2];
    const ByteVector background = Plain(kSize720p, kBlack);
    const ByteVector logo = Overlay(kWhite);
    VideoMixerHandle hMixer = nullptr;
    ASSERT_EQ(Capture().VideoMixer_Create(&hMixer), kOk);
    Capture().VideoMixer_SetBackground(hMixer, background.data(), kSize720p.ulWidth, kSize720p.ulHeight);
    Capture().VideoMixer_SetFrameRate(hMixer, 10);
    Capture().VideoMixer_AddPicture(hMixer, 1, logo.data(), 16, 16, 0.25f, 0, 0.75f, 0.25f);
    for (const uint32_t i : {0, 1}) {
        Capture().VideoMixer_AddInputPort(hMixer, i);
        // Port 0 gets the left half and port 1 the right, so the spots checked at (160,180) and
        // (480,180) are the halves' centres. The overlay spans x 160 to 480 and y 0 to 90, across
        // both, and must lie on top at (320,40).
        Capture().VideoMixer_InputPort_Set(hMixer, i, true, 0.5f * i, 0, 0.5f * (i + 1), 1);
        EXPECT_EQ(gateways[i].Recv().Connect(gateways[i].hRecv, hMixer, i), kOk);
        gateways[i].room.Insert({352, 288}, i ? kBlue : kGreen);
    }
    EXPECT_EQ(Capture().ConnectMixerToSendChannel2(hMixer, m_room.hSend), kOk);
    Capture().VideoMixer_Start(hMixer);
    EXPECT_TRUE(m_room.Shows(kSize360p, {{160, 180, kGreen}, {480, 180, kBlue}, {320, 40, kWhite}}));

    // The mixer is cut off from the sender and from both gateways before it is destroyed, as the
    // gateways' receivers go on being fed until the end of the test.
    EXPECT_EQ(Capture().DisconnectMixerFromSendChannel2(hMixer, m_room.hSend), kOk);
    for (const uint32_t i : {0, 1})
        gateways[i].Recv().Disconnect(gateways[i].hRecv, hMixer, i);
    Capture().VideoMixer_Destroy(hMixer);
}

TEST_F(RoomFacadeTest, TheHostSeesAReceivedRoomWithoutDisturbingItsRelay)
{
    CGateway gateway;
    CRoom& room = gateway.room;
    EXPECT_EQ(gateway.Recv().ConnectToSendChannel2(gateway.hRecv, m_room.hSend), kOk);
    // The second turn has the callback off and another colour, so Shows cannot be met by the first
    // turn's pictures: red at the far end means that the relay runs on without the callback.
    for (const bool bEnable : {true, false}) {
        EXPECT_EQ(room.Recv().EnableVideoDataCB(room.hRecv, bEnable), kOk);
        const int nBefore = room.nPicturesHandedOut;
        room.Insert({352, 288}, bEnable ? kGreen : kRed);
        EXPECT_TRUE(m_room.Shows(kSize360p, {{320, 180, bEnable ? kGreen : kRed}}));
        EXPECT_EQ(room.nPicturesHandedOut > nBefore, bEnable);
    }
    room.Send().DumpToLog(room.hSend, "tag");
    room.Recv().DumpToLog(room.hRecv, "tag");
    EXPECT_TRUE(m_log.Has("CVideoPacker2::DumpToLog() [tag]") && m_log.Has("CVideoUnpacker2::DumpToLog() [tag]"));
    EXPECT_EQ(gateway.Recv().DisconnectFromSendChannel2(gateway.hRecv, m_room.hSend), kOk);
}

// Hands a sharing sender's packets to a facade's receiver.
struct ShareLink final : IRtpTransport
{
    KvResult SendRtpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        return pRecv->ReceiveRTPPacket(hRecv, pData, ulLen, NowMs());
    }
    KvResult SendRtcpPacket(uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t) override { return kOk; }

    // Not owned. Both fields must be set before the sender sends, and the sender released before
    // the channel is destroyed.
    ASRecvChannel* pRecv = nullptr;
    ASRecvHandle hRecv = nullptr;
};

TEST_F(RoomFacadeTest, AReceivedShareGoesOutAsContentAndARefusedSourceLeavesItsLimits)
{
    ASEngine* pSharing = nullptr;
    ASSERT_EQ(Veneer().CreateASEngine(nullptr, &pSharing), kOk);
    ShareLink link;
    link.pRecv = pSharing->GetASRecvChannel();
    link.pRecv->CreateRecvChannel(9, 0, false, &link.hRecv);
    EXPECT_EQ(link.pRecv->ConnectVideoSendChannel2(link.hRecv, m_room.hSend), kOk);
    // The input takes one source at a time, and even the one that holds it cannot connect twice.
    EXPECT_EQ(link.pRecv->ConnectVideoSendChannel2(link.hRecv, m_room.hSend), kInputOwned);

    const ByteVector screen = Plain(kSize720p, kGreen);
    const VideoFormat format{vtI420, kSize720p.ulWidth, kSize720p.ulHeight};
    IStillImageSource* hStill = nullptr;
    Capture().CreateStillImageSource(screen.data(), &format, nullptr, 5, &hStill);
    EXPECT_EQ(Capture().ConnectStillImageToSendChannel2(hStill, m_room.hSend), kInputOwned);

    RefPtr<IASSession> pSession;
    RefPtr<IASSendChannel> pSender;
    m_content.CreateASSession(&link, pSession.Put());
    pSession->CreateASSendChannel(9, 0, nullptr, pSender.Put());
    const uint32_t ulOneReceiver = 1 << 16;
    pSender->UpdateSubscriptionInfo(&ulOneReceiver);
    // Hands over a whole 720p picture as one changed region. The captured format gives the size,
    // so each picture passed must be of kSize720p.
    const auto share = [&](uint32_t ulId, const ByteVector& picture) {
        const ASFormat screenFormat{atI420, format.ulWidth, format.ulHeight};
        const ASRgn whole{0, 0, format.ulWidth, format.ulHeight};
        const ASSize size{format.ulWidth, format.ulHeight};
        pSender->ReceiveASData(ulId, picture.data(), uint32_t(picture.size()), &screenFormat, &whole, &whole, 1, &size,
                               NowMs());
    };
    share(1, screen);
    EXPECT_TRUE(m_room.Shows(kContentSize, {{432, 240, kGreen}}));
    EXPECT_TRUE(m_log.Has("-> (864,480)"));
    // The still image refused above is a camera source. Had the attempt changed the sender's
    // limits, the share would have been scaled to 640x360 at some point.
    EXPECT_FALSE(m_log.Has("-> (640,360)"));

    EXPECT_EQ(link.pRecv->DisconnectVideoSendChannel2(link.hRecv, m_room.hSend), kOk);
    // Accepted now that the share has let go of the input, and the same 720p green comes out at
    // 640x360, under camera limits again. The share that reconnects later is red, to tell it from
    // this picture.
    EXPECT_EQ(Capture().ConnectStillImageToSendChannel2(hStill, m_room.hSend), kOk);
    Capture().StartStillImageSource(hStill);
    EXPECT_TRUE(m_room.Shows(kSize360p, {{320, 180, kGreen}}));
    Capture().DisconnectStillImageFromSendChannel2(hStill, m_room.hSend);
    Capture().DestroyStillImageSource(hStill);

    EXPECT_EQ(link.pRecv->ConnectVideoSendChannel2(link.hRecv, m_room.hSend), kOk);
    share(2, Plain(kSize720p, kRed));
    EXPECT_TRUE(m_room.Shows(kContentSize, {{432, 240, kRed}}));
    EXPECT_EQ(link.pRecv->DisconnectVideoSendChannel2(link.hRecv, m_room.hSend), kOk);

    // The sender and its session go before the receive channel, because the link passes their
    // packets to it.
    pSender.Reset();
    pSession.Reset();
    link.pRecv->DestroyRecvChannel(link.hRecv);
    Veneer().DestroyASEngine(pSharing);
}

// A share whose receive channel the host destroys while it still feeds the sender goes as a disconnect would: the
// camera source that follows keeps camera limits when the far end's capability comes again.
TEST_F(RoomFacadeTest, ACameraSourceAfterADestroyedShareKeepsCameraLimits)
{
    ASEngine* pSharing = nullptr;
    ASSERT_EQ(Veneer().CreateASEngine(nullptr, &pSharing), kOk);
    ASRecvChannel& recv = *pSharing->GetASRecvChannel();
    ASRecvHandle hShare = nullptr;
    recv.CreateRecvChannel(9, 0, false, &hShare);
    EXPECT_EQ(recv.ConnectVideoSendChannel2(hShare, m_room.hSend), kOk);
    // No disconnect comes first: destroying the channel has to free the sender's input, which the
    // still image's connection below then proves.
    EXPECT_EQ(recv.DestroyRecvChannel(hShare), kOk);
    // From here on the log must not show content's 864x480, so lines from the time of the share
    // are cleared away.
    m_log.Clear();

    const ByteVector camera = Plain(kSize720p, kGreen);
    const VideoFormat format{vtI420, kSize720p.ulWidth, kSize720p.ulHeight};
    IStillImageSource* hStill = nullptr;
    Capture().CreateStillImageSource(camera.data(), &format, nullptr, 5, &hStill);
    EXPECT_EQ(Capture().ConnectStillImageToSendChannel2(hStill, m_room.hSend), kOk);
    const H264Capability capability = Capability(66, 30);
    // The same capability as the room began with, set again so that the sender applies its limits
    // anew. Limits left over from the share would show up here as 864x480.
    EXPECT_EQ(m_room.Send().SetCapabilityParameter(m_room.hSend, &capability, true), kOk);
    Capture().StartStillImageSource(hStill);
    EXPECT_TRUE(m_room.Shows(kSize360p, {{320, 180, kGreen}}));
    EXPECT_FALSE(m_log.Has("-> (864,480)"));

    Capture().DisconnectStillImageFromSendChannel2(hStill, m_room.hSend);
    Capture().DestroyStillImageSource(hStill);
    Veneer().DestroyASEngine(pSharing);
}

} // namespace
} // namespace vantu::test
