#include "receive/room/video_unpacker2.h"
#include "room_peer.h"
#include "send/room/video_packer2.h"
#include "support/trace_log.h"
#include "transport/packets.h"
#include "transport/rtp/rtp_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vantu::test {
namespace {

TEST(VideoPacker2, FragmentsEvenlyAndMarksOnlyTheLastPacket)
{
    const std::pair<std::vector<size_t>, std::vector<size_t>> kCases[] = {
        {{20, 8, 5000}, {20, 8, 1252, 1252, 1252, 1251}}, {{1400}, {1400}}, {{1401}, {702, 702}}, {{0, 5, 0}, {5}}};
    CSimpleBufferPool pool;
    CVideoPacker2 packer;
    packer.Init(kRoomPayloadType, kRoomSSRC);
    CRoomPeer peer;
    std::mt19937 random;

    for (uint32_t ulTimestamp = 0; const auto& [nalSizes, payloadSizes] : kCases) {
        Nals nals;
        for (const size_t nSize : nalSizes) {
            if (!nals.emplace_back(RandomBytes(nSize, random)).empty())
                nals.back()[0] = 0x65;
        }
        std::vector<size_t> sizes;
        for (const BufferPtr& pPacket :
             packer.Pack(std::vector<CVideoPacker2::Nal>(nals.begin(), nals.end()), ++ulTimestamp, pool)) {
            sizes.push_back(RtpGetPayloadLength(pPacket->Bytes()));
            peer.SendRtpPacket(kRoomSSRC, pPacket->Data(), pPacket->DataLength());
        }
        EXPECT_EQ(sizes, payloadSizes);
        std::erase(nals, ByteVector());
        EXPECT_EQ(peer.TakePictures().at(0).nals, nals);
    }
    EXPECT_EQ(peer.Faults(), 0u);
}

// The parameter says whether the time stamps are usable.
class UnpackerTest : public testing::TestWithParam<bool>
{
protected:
    UnpackerTest() { Restart(kVideoChannelTypeH264); }

    void Restart(uint32_t ulType)
    {
        m_pUnpacker.reset(GetParam() ? static_cast<IVideoUnpacker2*>(new CVideoUnpacker2) : new CVideoUnpacker2_NoTs);
        EXPECT_TRUE(m_pUnpacker->Init(ulType));
        m_source.ulTicksPerPicture = GetParam() ? kTicksPerPicture : 0;
    }

    // One frame; its payloads are in hexadecimal.
    Packets Frame(const std::vector<const char*>& payloads)
    {
        Packets packets;
        for (const char* const& szPayload : payloads)
            packets.push_back(m_source.Packet(FromHex(szPayload), &szPayload == &payloads.back()));
        return packets;
    }

    // What comes out: units in hexadecimal, each frame ending in ";", or "lost;".
    std::string Feed(const Packets& packets)
    {
        std::string strOut;
        for (const ByteVector& packet : packets) {
            m_pUnpacker->FeedRtpPacket(m_pool.AllocCopy(packet));
            for (const UnpackedFrame& frame : m_pUnpacker->Produce(m_pool))
                strOut += frame.bIntegrated ? Describe(frame.units) : "lost;";
        }
        return strOut;
    }

    static std::string Describe(const UnitList& units)
    {
        std::string strText;
        for (const BufferPtr& pUnit : units) {
            strText += strText.empty() ? "" : " ";
            for (const uint8_t uByte : pUnit->Bytes())
                strText += {"0123456789ABCDEF"[uByte >> 4], "0123456789ABCDEF"[uByte & 15]};
        }
        return strText + ";";
    }

    // A packet in the stream's sequence that carries no media: 'e' empty, 'p' of padding only, as far ends send to
    // probe the bandwidth. 's' is none such, but broken: too short for its H.263 header.
    ByteVector WithoutMedia(char cKind)
    {
        ByteVector packet = m_source.Packet(FromHex(cKind == 'p' ? "0000 03" : cKind == 's' ? "00" : ""), false);
        if (cKind == 'p')
            packet[0] |= kRtpPaddingBit;
        return packet;
    }

    // Gets past the stream's first frame.
    void Begin(const char* szPayload = "41")
    {
        EXPECT_EQ(Feed(Frame({szPayload})), "");
        EXPECT_EQ(std::ranges::count(Feed(Frame({szPayload})), ';'), 2);
    }

    CTraceLog m_log;
    CSimpleBufferPool m_pool;
    CPacketiser m_source;
    std::unique_ptr<IVideoUnpacker2> m_pUnpacker;
};

struct PayloadCase
{
    std::vector<const char*> payloads;
    const char* szExpected;
};

TEST_P(UnpackerTest, ReadsH264Payloads)
{
    const PayloadCase kCases[] = {
        {{"18 0002 6701 0001 68", "7C85 01", "7C05 02", "7C45 03"}, "6701 68 65010203;"},
        {{"5CC1 0A", "41 0B"}, "410A 410B;"},
        {{"18 0001 67 0000"}, "67;"},
        {{"18 0001 67 0000 0001 68"}, "lost;"},
        {{"41", "18 0001 67 0003 6801"}, "lost;"},
        {{"18 0001 67 00"}, "lost;"},
        {{"41", "7C45 03"}, "lost;"},
        {{"7C85 01", "41", "7C45 03"}, "lost;"},
        {{"7C85 01", "7C05 02"}, "lost;"},
    };
    Begin();
    for (const PayloadCase& c : kCases)
        EXPECT_EQ(Feed(Frame(c.payloads)), c.szExpected) << c.payloads.back();

    for (const char* szRefused : {"18 00", "7C", "19 0000", "1A 0000", "1B 0000", "1D 0000"}) {
        EXPECT_EQ(Feed(Frame({"41", szRefused, "41"})), "") << szRefused;
        EXPECT_EQ(Feed(Frame({"42"})), "lost;42;");
    }
}

TEST_P(UnpackerTest, JoinsH263BitsWithoutGaps)
{
    const PayloadCase kCases[] = {
        {{"05000000 12BF", "18000000 F534"}, "12B534;"},
        {{"04000000 AF", "8000000000000000 BC", "D10000000000000000000000 FF"}, "ABCF80;"},
        {{"00000000 12", "00000000"}, "12;"},
        {{"00000000 12", "09000000"}, "lost;"},
        {{"3F000000 FF", "00000000 1234"}, "lost;"},
        {{"00000000"}, "lost;"},
    };
    Restart(kVideoChannelTypeH263);
    Begin("00000000 01");
    for (const PayloadCase& c : kCases)
        EXPECT_EQ(Feed(Frame(c.payloads)), c.szExpected) << c.payloads.front();
    EXPECT_EQ(Feed(Frame({"80000000 000000"})), "");
    EXPECT_TRUE(m_log.Has("invalid MODE B packet."));
}

// A number that a packet without media took is no loss, before a frame or inside it, and the frame need not wait for
// a later one. H.264 numbers its pictures, and H.263 does not, so only there a gap before a frame gives a frame given
// up.
TEST_P(UnpackerTest, NumbersWithoutMediaAreNoLoss)
{
    constexpr uint32_t kH263 = kVideoChannelTypeH263;
    constexpr uint32_t kH264 = kVideoChannelTypeH264;
    // Each letter takes a number: '-' lost, 'f' named as a packet of another payload type ('F' twice), or a packet of
    // WithoutMedia.
    const std::tuple<uint32_t, const char*, const char*, const char*> kCases[] = {
        // the format, before the frame, between its two packets, what it and the frame after it give
        {kH263, "--", "", "|lost;0303;04;"}, {kH263, "f-", "", "|lost;0303;04;"}, {kH263, "-F", "", "|lost;0303;04;"},
        {kH263, "ff", "", "0303;|04;"},      {kH263, "ep", "", "0303;|04;"},      {kH263, "ps", "", "|lost;0303;04;"},
        {kH263, "ep", "fp", "0303;|04;"},    {kH263, "ep", "e-", "|lost;04;"},    {kH263, "ep", "s", "|lost;04;"},
        {kH264, "--", "", "|03 03;04;"},     {kH264, "fp", "ef", "03 03;|04;"},   {kH264, "ep", "p-", "|lost;04;"},
    };
    for (const auto& [ulType, szBefore, szInside, szExpected] : kCases) {
        // A header of mode A before each H.263 payload.
        const std::string strHeader = ulType == kH263 ? "00000000 " : "";
        Restart(ulType);
        Begin(ulType == kH263 ? "00000000 01" : "41");
        std::vector<uint16_t> named;
        const auto take = [&](const char* szKinds, Packets& packets) {
            for (const char cKind : std::string_view(szKinds)) {
                if (cKind == 'f' || cKind == 'F')
                    named.insert(named.begin(), cKind == 'F' ? 2 : 1, m_source.header.seq);
                if (std::strchr("-fF", cKind))
                    ++m_source.header.seq;
                else
                    packets.push_back(WithoutMedia(cKind));
            }
        };
        Packets frame;
        take(szBefore, frame);
        frame.push_back(m_source.Packet(FromHex(strHeader + "03"), false));
        take(szInside, frame);
        frame.push_back(m_source.Packet(FromHex(strHeader + "03"), true));
        for (const uint16_t usSeq : named)
            m_pUnpacker->NotePacketWithoutMedia(usSeq);
        std::string strOut = Feed(frame) + "|";
        strOut += Feed(Frame({(strHeader + "04").c_str()}));
        EXPECT_EQ(strOut, szExpected) << ulType << " " << szBefore << " " << szInside;
    }
}

TEST_P(UnpackerTest, WaitsForLatePacketsUntilALaterFrameIsWhole)
{
    Begin();
    const Packets a = Frame({"01", "02", "03"});
    const Packets b = Frame({"04", "05"});
    EXPECT_EQ(Feed({a[1], b[0], a[1], a[2]}), "");
    EXPECT_EQ(Feed({a[0]}), "01 02 03;");
    EXPECT_EQ(Feed({a[2], b[1], b[1]}), "04 05;");
    EXPECT_EQ(m_log.Count("duplicated packet!"), 1u);
    EXPECT_EQ(m_log.Count("it is an older packet."), 2u);

    const Packets holed = Frame({"7C85 01", "7C05 02", "7C45 03"});
    EXPECT_EQ(Feed({holed[0], holed[2]}), "");
    EXPECT_EQ(Feed(Frame({"06"})), "lost;06;");

    Frame({"07"});
    EXPECT_EQ(Feed(Frame({"08"})), "") << "its start cannot be confirmed";
    EXPECT_EQ(Feed(Frame({"09"})), "08;09;");

    for (const char* szExpected : {"", "", "lost;"}) {
        const Packets headless = Frame({"7C85 01", "7C45 02"});
        EXPECT_EQ(Feed({headless[1]}), szExpected);
    }
}

TEST_P(UnpackerTest, AFrameThatNeverEndsIsGivenUp)
{
    const uint8_t kPayload[] = {0x41};
    std::string strOut;
    for (int i = 0; i < 20000 && strOut.empty(); ++i)
        strOut = Feed({m_source.Packet(kPayload, false)});
    EXPECT_EQ(strOut, "lost;");
    EXPECT_EQ(m_pool.OutstandingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Timestamps, UnpackerTest, testing::Bool());

// Once a frame has been produced, a packet of its time stamp or of one less than 2^31 - 1 ticks before it is too late.
TEST(VideoUnpacker2, DropsPacketsOfTheLastFrameOrBeforeIt)
{
    const std::pair<uint32_t, bool> kCases[] = {{0, true},           {1, false},         {0x80000000, false},
                                                {0x80000001, false}, {0x80000002, true}, {0xFFFFFFFF, true}};
    const uint8_t kPayload[] = {0x41};
    for (const auto& [ulAfter, bDropped] : kCases) {
        CTraceLog log;
        CSimpleBufferPool pool;
        CPacketiser source;
        CVideoUnpacker2 unpacker;
        ASSERT_TRUE(unpacker.Init(kVideoChannelTypeH264));
        for (int i = 0; i < 2; ++i)
            unpacker.FeedRtpPacket(pool.AllocCopy(source.Packet(kPayload, true)));
        const std::vector<UnpackedFrame> produced = unpacker.Produce(pool);
        ASSERT_EQ(produced.size(), 2u);

        source.header.timestamp = produced.back().timestamp_90K + ulAfter;
        unpacker.FeedRtpPacket(pool.AllocCopy(source.Packet(kPayload, true)));
        EXPECT_EQ(log.Count("it is an older packet."), bDropped ? 1u : 0u) << std::hex << ulAfter;
    }
}

} // namespace
} // namespace vantu::test
