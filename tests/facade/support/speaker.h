// The far end of the facade tests that need a real stream: a sender of the library's own components whose packets
// wait until the test's thread takes them.
#pragma once

#include "core/os/clock.h"
#include "core/ref_ptr.h"
#include "facade/support/host.h"
#include "room/room_peer.h"
#include "support/frames.h"
#include "tov/support/codecs.h"
#include "vantu/room_channels.h"
#include "vantu/sharing_send_channel.h"
#include "vantu/video_send_channel.h"

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace vantu::test {

constexpr uint32_t kSpeakerSSRC = 0x5EED;
constexpr uint8_t kH264PayloadType = 96;
constexpr uint8_t kH263PayloadType = 34; // its static type, which is the only one that the channel takes

// Every type but kVideoChannelTypeH264 gets the H.263 value, so a further type needs a case of its
// own here.
constexpr uint8_t PayloadTypeOf(uint32_t ulChannelType)
{
    return ulChannelType == kVideoChannelTypeH264 ? kH264PayloadType : kH263PayloadType;
}

constexpr VideoSize kCameraSize{176, 144};
constexpr VideoSize kRoomSize{352, 288}; // H.263 takes only its own sizes
// The encoders' frame rate is derived from this: 1000.0F / 40 is 25 frames per second. Run uses it
// as the least gap between two pictures.
constexpr uint32_t kFrameMs = 40;
constexpr uint32_t kBitrate = 300'000;
// Baseline at level 2, whose pictures are CIF.
constexpr H264Capability kRoomCapability{{66 << kH264IdcShift, 20 << kH264IdcShift, 1'000'000},
                                         kPacketizationNonInterleaved};

// Keeps what a sender sends until the test's thread hands it on.
class CWire final : public IRtpTransport
{
public:
    enum class Way
    {
        kRtp,
        kRtcp,
        kExtension,
    };

    struct Packet
    {
        Way way;
        std::vector<uint8_t> bytes;
    };

    KvResult SendRtpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        return Keep(Way::kRtp, pData, ulLen);
    }
    KvResult SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t) override
    {
        return Keep(Way::kRtcp, pData, ulLen);
    }

    // Copies the bytes, since the packet waits here after the sender's call has returned. The lock
    // lets a sender on another thread add packets while the test's thread takes them. The result
    // is kOk whatever the packet, so a sender never sees a failing transport.
    KvResult Keep(Way way, const uint8_t* pData, uint32_t ulLen)
    {
        const std::lock_guard lock(m_mutex);
        m_packets.push_back({way, {pData, pData + ulLen}});
        return kOk;
    }

    // Swaps the queue for an empty one under the lock, so each packet is handed out once, in the
    // order of the Keep calls, and the caller can go through them without holding up a sender.
    std::deque<Packet> Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_packets, {});
    }

private:
    std::mutex m_mutex;
    std::deque<Packet> m_packets;
};

enum class Stream
{
    kCamera,
    kRoomH264,
    kRoomH263,
    kSharingData,
    kSharingVideo,
};

// What the stream of the speaker is to raise at the far end.
struct Conditions
{
    bool bEncrypted = false;
    bool bLossy = false;          // some packets of a picture are lost, once the stream has begun
    bool bRelayEncrypted = false; // what the engine sends again, for the send channel's sinks
};

// The far end, which sends a moving picture, and for a share a moving cursor, with the library's own components.
// Its packets reach the test's thread only.
class CSpeaker final : private IASSendChannelObserver_RealTime
{
public:
    // The opening lies in void methods because a fatal assertion returns from the function it
    // stands in. Such a failure ends only that method, and the constructor still completes.
    CSpeaker(GContent& content, Stream stream, const Conditions& conditions)
        : m_content(content), m_stream(stream), m_conditions(conditions)
    {
        switch (stream) {
        case Stream::kCamera: OpenCamera(); break;
        case Stream::kRoomH264:
        case Stream::kRoomH263: OpenRoom(); break;
        case Stream::kSharingData:
        case Stream::kSharingVideo: OpenShare(); break;
        }
    }

    // The sender goes before the session that made it, and both go while m_wire and m_cipher,
    // whose addresses they were given, still exist.
    ~CSpeaker()
    {
        m_pSender.Reset();
        m_pSession.Reset();
    }

    uint32_t Frames() const { return m_ulFrames; }

    // A frame when one is due; the packets sent so far, with the lossy stretch left out.
    std::deque<CWire::Packet> Run()
    {
        // m_ulLastFrameMs starts at zero, so the first call sends at once if the clock already
        // reads 40 or more. A late call does not catch up: after a gap of 100 ms one picture is
        // sent, and the next is due 40 ms after that.
        if (SystemNowMs() - m_ulLastFrameMs >= kFrameMs) {
            m_ulLastFrameMs = SystemNowMs();
            if (m_stream == Stream::kSharingData || m_stream == Stream::kSharingVideo)
                SendScreen();
            else
                SendFrame();
            ++m_ulFrames;
        }
        std::deque<CWire::Packet> packets = m_wire.Take();
        // The kind is tested first, so RTCP and extension packets are neither dropped nor counted
        // by Lost. Its count is a member and goes on from one call of Run to the next.
        if (m_conditions.bLossy)
            std::erase_if(packets, [this](const CWire::Packet& packet) { return packet.way == Way::kRtp && Lost(); });
        return packets;
    }

private:
    using Way = CWire::Way;
    // Counted from 0 over the RTP packets alone: packets 40 to 45 are dropped and 46 gets through
    // again.
    static constexpr uint32_t kFirstLost = 40;
    static constexpr uint32_t kLostRun = 6;
    static constexpr ASSize kLogicalSize{1600, 900};

    // Works on local pointers and moves them into the members as the last step, so an assertion
    // that fails on the way leaves both members null.
    void OpenCamera()
    {
        RefPtr<IVideoSession> pSession;
        RefPtr<IVideoSendChannel> pSender;
        ASSERT_OK(m_content.CreateVideoSession(&m_wire, pSession.Put()));
        ASSERT_OK(pSession->CreateVideoSendChannel(kSpeakerSSRC, 0, nullptr, pSender.Put()));
        GiveLadder(*pSender);
        EXPECT_OK(pSender->UpdateUplinkBandwidth(CHost::kFastLink, 0));
        EXPECT_OK(pSender->UpdateNTPTimestamp(GetNtpTime()));
        if (m_conditions.bEncrypted)
            EXPECT_OK(pSender->SetBitstreamEncryption(kEncryptEveryLayer, &m_cipher));
        m_pSession = std::move(pSession);
        m_pSender = std::move(pSender);
    }

    // The library's H.263 sender sends nothing, as a stand-in for one, so the test's own encoder makes the stream.
    void OpenRoom()
    {
        m_size = kRoomSize;
        // This branch makes no session and no sender: m_pSession and m_pSender stay null, and
        // SendFrame goes by m_pH263 instead.
        if (m_stream == Stream::kRoomH263) {
            m_pH263.emplace(H263{});
            ASSERT_EQ(m_pH263->Configure({Layer(static_cast<int>(m_size.ulWidth), static_cast<int>(m_size.ulHeight),
                                                1000.0F / kFrameMs, kBitrate)}),
                      Code_Ok);
            m_packetiser.header.ssrc = kSpeakerSSRC;
            m_packetiser.header.pt = kH263PayloadType;
            return;
        }
        RefPtr<IVideoSession2> pSession;
        RefPtr<IVideoSendChannel2> pSender;
        const uint32_t ulType = m_stream == Stream::kRoomH264 ? kVideoChannelTypeH264 : kVideoChannelTypeH263;
        ASSERT_OK(m_content.CreateVideoSession2(&m_wire, pSession.Put()));
        ASSERT_OK(pSession->CreateVideoSendChannel2(kSpeakerSSRC, PayloadTypeOf(ulType), ulType, 0, pSender.Put()));
        if (const auto pProfile = Query<IVideoSendChannel2_H264Profile>(pSender))
            EXPECT_OK(pProfile->SetCapabilityParameter(&kRoomCapability));
        EXPECT_OK(pSender->UpdateNTPTimestamp(GetNtpTime()));
        m_pSession = std::move(pSession);
        m_pSender = std::move(pSender);
    }

    // The data sender and the video sender are set up by different calls: the first takes a
    // network bandwidth and no ladder, the second takes the ladder and an uplink bandwidth. Both
    // get this speaker as their observer, which is how extension data reaches the wire.
    void OpenShare()
    {
        constexpr uint32_t kOneFullRateViewer = 0x00'01'00'00;
        RefPtr<IASSession> pSession;
        ASSERT_OK(m_content.CreateASSession(&m_wire, pSession.Put()));
        if (m_stream == Stream::kSharingData) {
            RefPtr<IASSendChannel> pSender;
            ASSERT_OK(pSession->CreateASSendChannel(kSpeakerSSRC, 0, this, pSender.Put()));
            EXPECT_OK(pSender->UpdateSubscriptionInfo(&kOneFullRateViewer));
            EXPECT_OK(pSender->UpdateNetworkBandwidth(CHost::kFastLink, 0));
            EXPECT_OK(pSender->UpdateNTPTimestamp(GetNtpTime()));
            if (m_conditions.bEncrypted)
                EXPECT_OK(pSender->SetBitstreamEncryption(kEncryptEveryLayer, &m_cipher));
            m_pSender = std::move(pSender);
        } else {
            RefPtr<IASVideoSendChannel> pSender;
            ASSERT_OK(pSession->CreateASVideoSendChannel(kSpeakerSSRC, 0, this, pSender.Put()));
            GiveLadder(*pSender);
            EXPECT_OK(pSender->UpdateSubscriptionInfo(&kOneFullRateViewer));
            EXPECT_OK(pSender->UpdateUplinkBandwidth(CHost::kFastLink, 0));
            EXPECT_OK(pSender->UpdateNTPTimestamp(GetNtpTime()));
            if (m_conditions.bEncrypted)
                EXPECT_OK(pSender->SetBitstreamEncryption(kEncryptEveryLayer, &m_cipher));
            m_pSender = std::move(pSender);
        }
        m_pSession = std::move(pSession);
    }

    // One layer at the picture's size.
    template <class Sender>
    void GiveLadder(Sender& sender)
    {
        // The engine's own multi-layer settings are the base, and only the capture size is
        // replaced, so that it matches the layer below.
        EncodeControllerInfo info{};
        EXPECT_OK(m_content.GetHelper()->GetEncodeControllerCfg(kConnectMultiLayer, 0, &info));
        info.ulCaptWidth = m_size.ulWidth;
        info.ulCaptHeight = m_size.ulHeight;
        EncodeParam level{};
        level.ulSpatialLayerNum = 1;
        level.ulWidth[0] = m_size.ulWidth;
        level.ulHeight[0] = m_size.ulHeight;
        level.fFps[0] = 1000.0F / kFrameMs;
        // With the lowest and the highest rate equal to the target, the ladder leaves no range for
        // the rate to move in.
        level.ulBitrate[0] = level.ulMinBitrate[0] = level.ulMaxBitrate[0] = kBitrate;
        const OperationPoint point{static_cast<int32_t>(m_size.ulWidth), static_cast<int32_t>(m_size.ulHeight),
                                   level.fFps[0]};
        EXPECT_OK(sender.SetEncodeParamList(&level, 1, &info));
        EXPECT_OK(sender.UpdateLevelThresold(0));
        EXPECT_OK(sender.SetOperationPoints(&point, 1));
    }

    // Luma that moves from picture to picture, on mid-grey chroma.
    std::vector<uint8_t> Picture() const
    {
        // For the camera this is 176 * 144 = 25344 bytes of luma and 38016 bytes in all; the
        // chroma bytes after the luma keep the 128.
        const size_t nLuma = size_t{m_size.ulWidth} * m_size.ulHeight;
        std::vector<uint8_t> picture(nLuma * 3 / 2, 128);
        for (uint32_t y = 0; y < m_size.ulHeight; ++y) {
            // The sum wraps at 256, so the picture is a diagonal ramp that moves by 4 levels each
            // time: at x = 100, y = 100 and frame 20 the sum is 280 and the byte is 24.
            for (uint32_t x = 0; x < m_size.ulWidth; ++x)
                picture[size_t{y} * m_size.ulWidth + x] = static_cast<uint8_t>(x + y + 4 * m_ulFrames);
        }
        return picture;
    }

    void SendFrame()
    {
        if (m_pH263) {
            // The packetiser is given its limit in bits: 8 * 1000 stands for 1000 bytes.
            constexpr size_t kBitsPerPacket = 8 * 1000;
            const int nWidth = static_cast<int>(m_size.ulWidth);
            const int nHeight = static_cast<int>(m_size.ulHeight);
            for (const CodedLayer& picture : EncodeScene(*m_pH263, nWidth, nHeight, 1, static_cast<int>(m_ulFrames))) {
                for (const ByteVector& packet : m_packetiser.H263(picture.stream, kBitsPerPacket))
                    (void)m_wire.Keep(Way::kRtp, packet.data(), static_cast<uint32_t>(packet.size()));
            }
            return;
        }
        const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, m_size.ulWidth, m_size.ulHeight});
        const std::vector<uint8_t> picture = Picture();
        // Copied as one run, so the frame's planes must follow each other without padding, as they
        // do in Picture.
        std::copy(picture.begin(), picture.end(), ViewOf(pFrame).pData);
        (void)Query<IVideoInput>(m_pSender)->ReceiveVideoFrame(pFrame.Get(), m_ulLastFrameMs, nullptr);
    }

    void SendScreen()
    {
        const ASFormat format{atI420, m_size.ulWidth, m_size.ulHeight};
        const ASRgn whole{0, 0, m_size.ulWidth, m_size.ulHeight};
        const std::vector<uint8_t> picture = Picture();
        // 32 rows of 4 bytes are 128 bytes, one bit for each pixel of a 32 by 32 cursor. The fill
        // is the frame number cut to a byte, so the shape changes with each picture, and one
        // buffer serves both bitmaps.
        const std::vector<uint8_t> bits(32 * 4, static_cast<uint8_t>(m_ulFrames));
        const ASCursorInfo cursor{8, 4, 32, 32, 4, 1, 1, bits.data(), 128, bits.data(), 128};
        // x moves by one per picture and starts again at 0 after 1599. The position lies in the
        // logical size, not in the smaller picture's.
        const ASPoint position{static_cast<int32_t>(m_ulFrames % kLogicalSize.ulWidth), 300};
        const RefPtr pInput = Query<IASInput>(m_pSender);
        (void)pInput->ReceiveASData(m_ulFrames, picture.data(), static_cast<uint32_t>(picture.size()), &format, &whole,
                                    &whole, 1, &kLogicalSize, m_ulLastFrameMs);
        (void)pInput->ReceiveCursorData(m_ulFrames, &cursor, &kLogicalSize, &position, m_ulLastFrameMs);
    }

    bool Lost()
    {
        const uint32_t ulIndex = m_ulRtpPackets++;
        return ulIndex >= kFirstLost && ulIndex < kFirstLost + kLostRun;
    }

    void OnExtensionData(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        (void)m_wire.Keep(Way::kExtension, pData, ulLen);
    }
    void OnEncodeError(const char*, uint32_t) override {}

    GContent& m_content;
    const Stream m_stream;
    const Conditions m_conditions;
    VideoSize m_size = kCameraSize;
    CWire m_wire;
    CTestCipher m_cipher;
    // Held by the base interface, since the types differ from stream to stream. SendFrame and
    // SendScreen query the input interface that they need.
    RefPtr<IKvUnknown> m_pSession;
    RefPtr<IKvUnknown> m_pSender;
    std::optional<CTestEncoder> m_pH263;
    CPacketiser m_packetiser;
    uint32_t m_ulFrames = 0;
    uint32_t m_ulLastFrameMs = 0;
    uint32_t m_ulRtpPackets = 0;
};

} // namespace vantu::test
