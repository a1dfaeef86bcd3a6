// A host that listens to warnings and errors only, as the host guide has it, hears why each call failed.
#include "facade/failure_traces.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace vantu::test {
namespace {

// Every operation that takes no handle, called with nothing but zeros: each Create is given a null out pointer.
TEST_F(FailureTracesTest, EveryCallWithoutAHandleThatFailsSaysWhy)
{
    const auto sweep = [&]<class Interface>(std::type_identity<Interface>, void* pObject, const char* szName) {
        size_t nSlot = 0;
        for (const SlotEntry& entry : Slots<Interface>::entries) {
            const size_t n = nSlot++;
            if (entry.bTakesHandle)
                continue;
            const auto [result, bUntraced] = FailsUntraced([&] { return CallSlotWith(pObject, n, {}).result; });
            EXPECT_FALSE(bUntraced) << szName << "::" << entry.szName << " gave 0x" << std::hex << result;
        }
    };
    sweep(std::type_identity<GVeneer>(), &m_veneer, "GVeneer");
    sweep(std::type_identity<VideoEngine>(), m_pVideo, "VideoEngine");
    sweep(std::type_identity<VideoSendChannel>(), Facade(m_pVideo, 0), "VideoSendChannel");
    sweep(std::type_identity<VideoRecvChannel>(), Facade(m_pVideo, 1), "VideoRecvChannel");
    sweep(std::type_identity<VideoParseChannel>(), Facade(m_pVideo, 2), "VideoParseChannel");
    sweep(std::type_identity<VideoRenderer>(), Facade(m_pVideo, 3), "VideoRenderer");
    sweep(std::type_identity<VideoWallRenderer>(), Facade(m_pVideo, 4), "VideoWallRenderer");
    sweep(std::type_identity<VideoCapture>(), Facade(m_pVideo, 5), "VideoCapture");
    sweep(std::type_identity<VideoEngine2>(), m_pRoom, "VideoEngine2");
    sweep(std::type_identity<VideoSendChannel2>(), Facade(m_pRoom, 0), "VideoSendChannel2");
    sweep(std::type_identity<VideoRecvChannel2>(), Facade(m_pRoom, 1), "VideoRecvChannel2");
    sweep(std::type_identity<ASEngine>(), m_pSharing, "ASEngine");
    sweep(std::type_identity<ASSendChannel>(), Facade(m_pSharing, 0), "ASSendChannel");
    sweep(std::type_identity<ASRecvChannel>(), Facade(m_pSharing, 1), "ASRecvChannel");
    sweep(std::type_identity<ASParseChannel>(), Facade(m_pSharing, 2), "ASParseChannel");
    sweep(std::type_identity<ASVideoRecvChannel>(), Facade(m_pSharing, 3), "ASVideoRecvChannel");
    sweep(std::type_identity<ASVideoSendChannel>(), Facade(m_pSharing, 4), "ASVideoSendChannel");
    sweep(std::type_identity<ASVideoParseChannel>(), Facade(m_pSharing, 5), "ASVideoParseChannel");
    sweep(std::type_identity<ASView>(), Facade(m_pSharing, 6), "ASView");
    sweep(std::type_identity<ASCapture>(), Facade(m_pSharing, 7), "ASCapture");
}

// How a channel of a facade is made: the words of its Create, and which of them is the out pointer.
struct ChannelKind
{
    const char* szName;
    void* pFacade;
    Words creation;
    size_t nOut;
};

// Every operation of every kind of channel on a live handle, with zeros for the rest: null records, null second
// handles, null out pointers. What only holds its place in the interface answers kNotImplemented, which says why.
TEST_F(FailureTracesTest, EveryChannelCallThatFailsOnALiveHandleSaysWhy)
{
    const auto sweep = [&]<class Interface>(std::type_identity<Interface>, ChannelKind kind) {
        void* hChannel = nullptr;
        kind.creation[kind.nOut] = reinterpret_cast<uintptr_t>(&hChannel);
        ASSERT_OK(CallSlotWith(kind.pFacade, 0, kind.creation).result) << kind.szName;
        size_t nSlot = 0;
        for (const SlotEntry& entry : Slots<Interface>::entries) {
            const size_t n = nSlot++;
            if (!entry.bTakesHandle || n == 1) // its Destroy
                continue;
            const auto [result, bUntraced] = FailsUntraced([&] { return CallSlot(kind.pFacade, n, hChannel); });
            EXPECT_TRUE(!bUntraced || result == kNotImplemented)
                << kind.szName << "::" << entry.szName << " gave 0x" << std::hex << result;
        }
        EXPECT_OK(CallSlot(kind.pFacade, 1, hChannel));
    };
    const uintptr_t kH264 = kVideoChannelTypeH264;
    sweep(std::type_identity<VideoSendChannel>(), {"VideoSendChannel", Facade(m_pVideo, 0), {kSSRC}, 2});
    sweep(std::type_identity<VideoRecvChannel>(), {"VideoRecvChannel", Facade(m_pVideo, 1), {kSSRC}, 2});
    sweep(std::type_identity<VideoParseChannel>(), {"VideoParseChannel", Facade(m_pVideo, 2), {kSSRC}, 1});
    sweep(std::type_identity<VideoSendChannel2>(),
          {"VideoSendChannel2", Facade(m_pRoom, 0), {kSSRC, kH264PayloadType, kH264}, 4});
    sweep(std::type_identity<VideoRecvChannel2>(),
          {"VideoRecvChannel2", Facade(m_pRoom, 1), {kSSRC, kH264PayloadType, 0, kH264}, 5});
    sweep(std::type_identity<ASSendChannel>(), {"ASSendChannel", Facade(m_pSharing, 0), {kSSRC}, 2});
    sweep(std::type_identity<ASRecvChannel>(), {"ASRecvChannel", Facade(m_pSharing, 1), {kSSRC}, 3});
    sweep(std::type_identity<ASParseChannel>(), {"ASParseChannel", Facade(m_pSharing, 2), {kSSRC}, 1});
    sweep(std::type_identity<ASVideoRecvChannel>(), {"ASVideoRecvChannel", Facade(m_pSharing, 3), {kSSRC}, 2});
    sweep(std::type_identity<ASVideoSendChannel>(), {"ASVideoSendChannel", Facade(m_pSharing, 4), {kSSRC}, 2});
    sweep(std::type_identity<ASVideoParseChannel>(), {"ASVideoParseChannel", Facade(m_pSharing, 5), {kSSRC}, 1});
}

// Every operation of the camera engine's picture sources on a live handle of each kind, with zeros for the rest. A
// handle of another kind is refused as not live, which says why too. Their Destroys are left to the end.
TEST_F(FailureTracesTest, EverySourceCallThatFailsOnALiveHandleSaysWhy)
{
    VideoCapture& capture = *m_pVideo->GetVideoCapture();
    constexpr uint32_t kSide = 16;
    const std::vector<uint8_t> picture(kSide * kSide * 3 / 2, 128);
    const VideoFormat format{vtI420, kSide, kSide};
    VideoMixerHandle hMixer = nullptr;
    IStillImageSource* hStill = nullptr;
    IHBLoginSource* hLogin = nullptr;
    ASSERT_OK(capture.VideoMixer_Create(&hMixer));
    ASSERT_OK(capture.CreateStillImageSource(picture.data(), &format, nullptr, 15, &hStill));
    ASSERT_OK(capture.HBLoginSource_Create(&hLogin));

    void* const pFacade = Facade(m_pVideo, 5);
    for (const void* hSource :
         {static_cast<const void*>(hMixer), static_cast<const void*>(hStill), static_cast<const void*>(hLogin)}) {
        size_t nSlot = 0;
        for (const SlotEntry& entry : Slots<VideoCapture>::entries) {
            const size_t n = nSlot++;
            if (!entry.bTakesHandle || std::string_view(entry.szName).find("Destroy") != std::string_view::npos)
                continue;
            const auto [result, bUntraced] = FailsUntraced([&] { return CallSlot(pFacade, n, hSource); });
            EXPECT_TRUE(!bUntraced || result == kNotImplemented)
                << "VideoCapture::" << entry.szName << " gave 0x" << std::hex << result;
        }
    }
    EXPECT_OK(capture.VideoMixer_Destroy(hMixer));
    EXPECT_OK(capture.DestroyStillImageSource(hStill));
    EXPECT_OK(capture.HBLoginSource_Destroy(hLogin));
}

// What the host hands a channel or an engine as a packet: nothing, no bytes, more than any packet holds. Each is
// refused with kInvalidArgument, and says why.
TEST_F(FailureTracesTest, APacketThatIsRefusedSaysWhy)
{
    VideoRecvHandle hRecv = nullptr;
    VideoParseHandle hParse = nullptr;
    VideoRecv2Handle hRoom = nullptr;
    ASRecvHandle hShare = nullptr;
    ASParseHandle hShareParse = nullptr;
    ASVideoRecvHandle hShareVideo = nullptr;
    ASVideoParseHandle hShareVideoParse = nullptr;
    VideoRecvChannel& recv = *m_pVideo->GetVideoRecvChannel();
    VideoParseChannel& parse = *m_pVideo->GetVideoParseChannel();
    VideoRecvChannel2& room = *m_pRoom->GetVideoRecvChannel2();
    ASRecvChannel& share = *m_pSharing->GetASRecvChannel();
    ASParseChannel& shareParse = *m_pSharing->GetASParseChannel();
    ASVideoRecvChannel& shareVideo = *m_pSharing->GetASVideoRecvChannel();
    ASVideoParseChannel& shareVideoParse = *m_pSharing->GetASVideoParseChannel();
    ASSERT_OK(recv.CreateRecvChannel(kSSRC, 0, &hRecv));
    ASSERT_OK(parse.CreateParseChannel(kSSRC + 1, &hParse)); // one channel to an SSRC in each engine
    ASSERT_OK(room.CreateRecvChannel(kSSRC, kH264PayloadType, false, kVideoChannelTypeH264, 0, &hRoom));
    ASSERT_OK(share.CreateRecvChannel(kSSRC, 0, false, &hShare));
    ASSERT_OK(shareParse.CreateParseChannel(kSSRC + 1, &hShareParse));
    ASSERT_OK(shareVideo.CreateRecvChannel(kSSRC + 2, 0, &hShareVideo));
    ASSERT_OK(shareVideoParse.CreateParseChannel(kSSRC + 3, &hShareVideoParse));

    // A packet that the room channel would take, but for its size: no datagram holds it.
    constexpr uint32_t kOversize = 70'000;
    std::vector<uint8_t> bytes(kOversize, 0x41);
    const uint8_t header[] = {0x80, 0x80 | kH264PayloadType, 0, 1, 0, 0, 0, 9, 0, 0, kSSRC >> 8, kSSRC & 0xFF};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    const struct
    {
        const char* szName;
        std::function<KvResult(const uint8_t*, uint32_t)> deliver;
    } intakes[] = {
        {"camera receive", [&](const uint8_t* p, uint32_t n) { return recv.ReceiveRTPPacket(hRecv, p, n, 0); }},
        {"camera parse", [&](const uint8_t* p, uint32_t n) { return parse.ReceiveRTPPacket(hParse, p, n); }},
        {"room receive", [&](const uint8_t* p, uint32_t n) { return room.ReceiveRTPPacket(hRoom, p, n, 0); }},
        {"share receive", [&](const uint8_t* p, uint32_t n) { return share.ReceiveRTPPacket(hShare, p, n, 0); }},
        {"share parse", [&](const uint8_t* p, uint32_t n) { return shareParse.ReceiveRTPPacket(hShareParse, p, n); }},
        {"share video receive",
         [&](const uint8_t* p, uint32_t n) { return shareVideo.ReceiveRTPPacket(hShareVideo, p, n, 0); }},
        {"share video parse",
         [&](const uint8_t* p, uint32_t n) { return shareVideoParse.ReceiveRTPPacket(hShareVideoParse, p, n); }},
    };
    const struct
    {
        const char* szName;
        const uint8_t* pData;
        uint32_t ulLen;
    } kPackets[] = {{"null", nullptr, 12}, {"0 bytes", bytes.data(), 0}, {"70,000 bytes", bytes.data(), kOversize}};
    for (const auto& [szIntake, deliver] : intakes) {
        for (const auto& [szPacket, pData, ulLen] : kPackets) {
            const size_t nBefore = m_log.Lines().size();
            EXPECT_EQ(deliver(pData, ulLen), kInvalidArgument) << szIntake << ", " << szPacket;
            EXPECT_TRUE(TracedSince(nBefore)) << szIntake << ", " << szPacket;
        }
    }

    // A datagram is the network's, and one that is malformed is only traced; but a null one is the host's mistake.
    const std::function<KvResult()> nullDatagrams[] = {[&] { return m_pVideo->ReceiveRTCPPacket(nullptr, 100); },
                                                       [&] { return m_pRoom->ReceiveRTCPPacket(nullptr, 100); },
                                                       [&] { return m_pSharing->ReceiveRTCPPacket(nullptr, 100); }};
    for (const auto& giveNull : nullDatagrams) {
        const size_t nBefore = m_log.Lines().size();
        EXPECT_EQ(giveNull(), kInvalidArgument) << "a null RTCP datagram";
        EXPECT_TRUE(TracedSince(nBefore)) << "a null RTCP datagram";
    }

    EXPECT_OK(recv.DestroyRecvChannel(hRecv));
    EXPECT_OK(parse.DestroyParseChannel(hParse));
    EXPECT_OK(room.DestroyRecvChannel(hRoom));
    EXPECT_OK(share.DestroyRecvChannel(hShare));
    EXPECT_OK(shareParse.DestroyParseChannel(hShareParse));
    EXPECT_OK(shareVideo.DestroyRecvChannel(hShareVideo));
    EXPECT_OK(shareVideoParse.DestroyParseChannel(hShareVideoParse));
}

} // namespace
} // namespace vantu::test
