#include "core/byte_stream.h"
#include "receive/channel/packet_queue.h"
#include "receive/room/video_unpacker2.h"
#include "room_peer.h"
#include "send/room/video_packer2.h"
#include "support/trace_log.h"
#include "transport/packets.h"
#include "transport/rtp/rtp_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vantu::test {
namespace {

// The most packets that the batched tables hand over at once; it takes more for two restarts to fall in one batch.
constexpr size_t kMostAtOnce = 5;
constexpr size_t kMostAtOnceAcrossRestarts = 12;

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
        m_ulType = ulType;
        m_bH263 = ulType == kVideoChannelTypeH263;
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

    // As the channel's parsing thread hands them on when it falls behind: so many packets at a time, then Produce.
    std::string FeedInBatches(const Packets& packets, size_t nBatch)
    {
        std::string strOut;
        for (size_t i = 0; i < packets.size(); ++i) {
            m_pUnpacker->FeedRtpPacket(m_pool.AllocCopy(packets[i]));
            if ((i + 1) % nBatch != 0 && i + 1 != packets.size())
                continue;
            for (const UnpackedFrame& frame : m_pUnpacker->Produce(m_pool))
                strOut += frame.bIntegrated ? Describe(frame.units) : "lost;";
        }
        return strOut;
    }

    // However many packets the parsing thread takes at a time, from two to nMostAtOnce, and wherever its batches
    // begin, the stream gives what it gives fed one at a time.
    void ExpectTheSameInBatches(uint32_t ulType, const Packets& packets, const std::string& strOneAtATime,
                                size_t nMostAtOnce, const std::string& strWhat)
    {
        for (size_t nBatch = 2; nBatch <= nMostAtOnce; ++nBatch) {
            for (size_t nSkip = 0; nSkip < nBatch; ++nSkip) {
                Restart(ulType);
                std::string strOut = Feed(Packets(packets.begin(), packets.begin() + nSkip));
                strOut += FeedInBatches(Packets(packets.begin() + nSkip, packets.end()), nBatch);
                EXPECT_EQ(strOut, strOneAtATime) << strWhat << ", in batches of " << nBatch << " from " << nSkip;
            }
        }
    }

    // A frame of one packet for each payload, in turn.
    std::string FeedFrames(std::initializer_list<const char*> payloads)
    {
        std::string strOut;
        for (const char* szPayload : payloads)
            strOut += Feed(Frame({szPayload}));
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

    // Frames of so many packets each, all different: single units or fragments in H.264, mode A in H.263. Two frames of
    // one packet come first, to get past the stream's start.
    std::vector<Packets> Frames(std::vector<size_t> sizes)
    {
        sizes.insert(sizes.begin(), {1, 1});
        std::vector<Packets> frames;
        uint8_t uData = 0;
        for (const size_t nCount : sizes) {
            Packets& frame = frames.emplace_back();
            for (size_t i = 0; i < nCount; ++i) {
                ByteVector payload = m_bH263           ? ByteVector{0, 0, 0, 0}
                                     : nCount == 1     ? ByteVector{0x41}
                                     : i == 0          ? ByteVector{0x7C, 0x85}
                                     : i + 1 == nCount ? ByteVector{0x7C, 0x45}
                                                       : ByteVector{0x7C, 0x05};
                payload.push_back(++uData);
                frame.push_back(m_source.Packet(payload, i + 1 == nCount));
            }
        }
        return frames;
    }

    // What a fresh depacketiser makes of the stream, frame by frame: each frame must come out with its last packet.
    std::string FeedInOrder(const std::vector<Packets>& frames)
    {
        Restart(m_ulType);
        std::string strOut;
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string strFrame = Feed(frames[i]);
            EXPECT_EQ(std::ranges::count(strFrame, ';'), i == 0 ? 0 : i == 1 ? 2 : 1) << i;
            strOut += strFrame;
        }
        EXPECT_EQ(strOut.find("lost"), std::string::npos);
        return strOut;
    }

    CTraceLog m_log;
    CSimpleBufferPool m_pool;
    CPacketiser m_source;
    std::unique_ptr<IVideoUnpacker2> m_pUnpacker;
    uint32_t m_ulType = kVideoChannelTypeH264;
    bool m_bH263 = false;
};

Packets Joined(const std::vector<Packets>& frames)
{
    Packets packets;
    for (const Packets& frame : frames)
        packets.insert(packets.end(), frame.begin(), frame.end());
    return packets;
}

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
        EXPECT_EQ(FeedFrames({"42", "43"}), "") << "a late packet might fill the gap";
        EXPECT_EQ(Feed(Frame({"44"})), "lost;42;43;44;");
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
        {kH263, "--", "", "|lost;0303;04;05;06;"}, {kH263, "f-", "", "|lost;0303;04;05;06;"},
        {kH263, "-F", "", "|lost;0303;04;05;06;"}, {kH263, "ff", "", "0303;|04;05;06;"},
        {kH263, "ep", "", "0303;|04;05;06;"},      {kH263, "ps", "", "|lost;0303;04;05;06;"},
        {kH263, "ep", "fp", "0303;|04;05;06;"},    {kH263, "ep", "e-", "|lost;04;05;06;"},
        {kH263, "ep", "s", "|lost;04;05;06;"},     {kH264, "--", "", "|03 03;04;05;06;"},
        {kH264, "fp", "ef", "03 03;|04;05;06;"},   {kH264, "ep", "p-", "|lost;04;05;06;"},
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
        for (const char* szPayload : {"04", "05", "06"})
            strOut += Feed(Frame({(strHeader + szPayload).c_str()}));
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
    EXPECT_EQ(FeedFrames({"06", "07"}), "") << "the hole might yet be filled";
    EXPECT_EQ(Feed(Frame({"08"})), "lost;06;07;08;");

    Frame({"09"});
    EXPECT_EQ(FeedFrames({"0A", "0B", "0C"}), "") << "its start cannot be confirmed";
    EXPECT_EQ(Feed(Frame({"0D"})), "0A;0B;0C;0D;");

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

// A far end that sends packets as large as they come, of one time stamp and without a marker: what waits for the frame
// to end stays within what may wait for the channel, and the stream goes on from the intra picture that comes after
// the frame. Without time stamps, the first clean picture ends the frame that the far end never ended.
TEST_P(UnpackerTest, AFrameOfLargePacketsThatNeverEndsIsGivenUp)
{
    constexpr size_t kPackets = 20000;
    ByteVector payload(64000, 0x5A);
    payload[0] = 0x41;
    Begin();
    std::string strOut;
    for (size_t i = 0; i < kPackets; ++i) {
        const ByteVector packet = m_source.Packet(payload, false);
        strOut += Feed({packet});
        ASSERT_LE(m_pool.OutstandingCount() * packet.size(), CPacketQueue::kMaxBytes) << "packet " << i;
    }
    EXPECT_NE(strOut.find("lost;"), std::string::npos);
    EXPECT_TRUE(!GetParam() || strOut.find("lost;") == strOut.rfind("lost;")) << "given up once";
    EXPECT_TRUE(m_log.Has("Produce() the frames held have grown past their bound"));

    m_source.header.timestamp += m_source.ulTicksPerPicture;
    const std::string strClean = FeedFrames({"6501", "4102", "4103", "6504", "4105", "4106", "4107"});
    const std::string strShown = "6501;4102;4103;6504;4105;4106;4107;";
    EXPECT_TRUE(GetParam() ? strClean == strShown : strClean.ends_with(" " + strShown)) << strClean.substr(0, 80);
}

// As a relay that holds a packet back sends it: after frames of one packet too, the frame waits for it.
TEST_P(UnpackerTest, APacketAPlaceOrTwoLateCompletesItsFrame)
{
    for (const uint32_t ulType : {kVideoChannelTypeH264, kVideoChannelTypeH263}) {
        Restart(ulType);
        const std::vector<Packets> frames = Frames({2, 1, 1, 3, 1, 2, 1, 1, 1});
        const std::string strClean = FeedInOrder(frames);
        const Packets packets = Joined(frames);
        for (const size_t nPlaces : {1, 2}) {
            for (size_t nLate = 0; nLate + nPlaces < packets.size(); ++nLate) {
                Packets reordered = packets;
                std::rotate(reordered.begin() + nLate, reordered.begin() + nLate + 1,
                            reordered.begin() + nLate + 1 + nPlaces);
                Restart(ulType);
                EXPECT_EQ(Feed(reordered), strClean) << ulType << ": packet " << nLate << " " << nPlaces << " late";
                ExpectTheSameInBatches(ulType, reordered, strClean, kMostAtOnce,
                                       std::to_string(ulType) + ": packet " + std::to_string(nLate) + " " +
                                           std::to_string(nPlaces) + " late");
            }
        }
    }
}

// Where the far end pauses, starts anew or is slower than a picture a second, the packets after the jump are held
// until the next one follows on; packets a place or two late around the jump must not be lost for that. After a
// pause nothing is lost; after a restart, the new stream comes out whole.
TEST_P(UnpackerTest, APacketLateAcrossAJumpIsNotLost)
{
    constexpr int64_t kHour = 3600LL * kVideoClockRate;
    constexpr size_t kSeqOffset = 2;
    constexpr size_t kTimestampOffset = 4;
    const struct
    {
        const char* szJump;
        int nSeqStep;
        int64_t llTicks;
        bool bRestart;
    } kCases[] = {
        {"a pause", 0, 3 * kVideoClockRate, false},
        {"a restart", 20000, -kHour, true},
        {"a restart of numbers", -1000, 0, true},
    };
    for (const uint32_t ulType : {kVideoChannelTypeH264, kVideoChannelTypeH263}) {
        for (const auto& [szJump, nSeqStep, llTicks, bRestart] : kCases) {
            Restart(ulType);
            std::vector<Packets> frames = Frames({2, 1, 3, 2, 1, 3, 1, 1, 2, 1, 1});
            constexpr size_t kJumpAt = 6;
            for (size_t i = kJumpAt; i < frames.size(); ++i) {
                for (ByteVector& packet : frames[i]) {
                    StoreBigEndian<uint16_t>(
                        &packet[kSeqOffset],
                        static_cast<uint16_t>(LoadBigEndian<uint16_t>(&packet[kSeqOffset]) + nSeqStep));
                    StoreBigEndian<uint32_t>(&packet[kTimestampOffset],
                                             static_cast<uint32_t>(RtpGetTimestamp(packet) + llTicks));
                }
            }
            const Packets packets = Joined(frames);
            Restart(ulType);
            const std::string strClean = Feed(packets);
            const std::vector<Packets> after(frames.begin() + kJumpAt, frames.end());
            Restart(ulType);
            const std::string strAfter = Feed(Joined(after));
            size_t nFirst = 0;
            for (size_t i = 0; i < kJumpAt; ++i)
                nFirst += frames[i].size();
            for (const size_t nPlaces : {1, 2}) {
                for (size_t nLate = nFirst - 3; nLate < nFirst + 3; ++nLate) {
                    Packets reordered = packets;
                    std::rotate(reordered.begin() + nLate, reordered.begin() + nLate + 1,
                                reordered.begin() + nLate + 1 + nPlaces);
                    Restart(ulType);
                    const std::string strOut = Feed(reordered);
                    if (bRestart)
                        EXPECT_TRUE(strOut.ends_with(strAfter.substr(strAfter.find(';') + 1)))
                            << ulType << " " << szJump << ": packet " << nLate << " " << nPlaces << " late: " << strOut
                            << " / " << strAfter;
                    else
                        EXPECT_EQ(strOut, strClean)
                            << ulType << " " << szJump << ": packet " << nLate << " " << nPlaces << " late";
                    // A frame of the stream before that is ready when the new one begins comes out all the same.
                    ExpectTheSameInBatches(ulType, reordered, strOut, kMostAtOnce,
                                           std::to_string(ulType) + " " + szJump + ": packet " + std::to_string(nLate) +
                                               " " + std::to_string(nPlaces) + " late");
                }
            }
        }
    }
}

// The far end may begin a new stream twice among the packets that the parsing thread hands over at once: each comes
// after a frame given up, and the frames of the one between come out as they do when it takes one at a time.
TEST_P(UnpackerTest, TwoRestartsInOneBatchLoseNothing)
{
    constexpr size_t kSeqOffset = 2;
    constexpr size_t kTimestampOffset = 4;
    constexpr uint16_t kSeqStep = 20000;
    constexpr uint32_t kTicksBack = 3600 * kVideoClockRate;
    for (const uint32_t ulType : {kVideoChannelTypeH264, kVideoChannelTypeH263}) {
        Restart(ulType);
        std::vector<Packets> frames = Frames({2, 1, 3, 2, 1, 1, 2, 1, 1, 1, 2, 1, 1});
        for (const size_t nJumpAt : {6, 10}) {
            for (size_t i = nJumpAt; i < frames.size(); ++i) {
                for (ByteVector& packet : frames[i]) {
                    StoreBigEndian<uint16_t>(&packet[kSeqOffset],
                                             LoadBigEndian<uint16_t>(&packet[kSeqOffset]) + kSeqStep);
                    StoreBigEndian<uint32_t>(&packet[kTimestampOffset], RtpGetTimestamp(packet) - kTicksBack);
                }
            }
        }
        const Packets packets = Joined(frames);
        Restart(ulType);
        const std::string strOut = Feed(packets);
        EXPECT_EQ(std::ranges::count(strOut, ';'), frames.size() + 2) << ulType << ": " << strOut;
        ExpectTheSameInBatches(ulType, packets, strOut, kMostAtOnceAcrossRestarts, std::to_string(ulType));
    }
}

// The pictures of H.263 are not numbered, so a gap before a frame is reported as a frame given up; but not again
// when the frame before it, which lost its end, was given up already.
TEST_P(UnpackerTest, AnH263FrameThatLostItsEndIsReportedLostOnce)
{
    Restart(kVideoChannelTypeH263);
    for (const size_t nLostAtEnd : {1, 2}) {
        std::vector<Packets> frames = Frames({4, 1, 2, 1, 1});
        frames[2].resize(4 - nLostAtEnd);
        const Packets packets = Joined(frames);
        Restart(kVideoChannelTypeH263);
        // By numbers alone, the frame after it is lost with it: there, frames end at a marker.
        EXPECT_EQ(Feed(packets), GetParam() ? "01;02;lost;07;0809;0A;0B;" : "01;02;lost;0809;0A;0B;") << nLostAtEnd;
    }
}

// A far end that starts its encoder anew under the same source takes new numbers and time stamps: the new stream is
// shown from its start, after a frame given up that asks the far end for an intra picture. Where the numbers go on
// and only the time jumps ahead, the far end has paused, and nothing is lost.
TEST_P(UnpackerTest, AStreamStartedAnewIsShown)
{
    constexpr int64_t kHour = 3600LL * kVideoClockRate;
    const bool bTimestamps = GetParam();
    const struct
    {
        int nSeqStep;
        int64_t llTicks;
        bool bBreak; // with time stamps; by numbers alone only a jump of the number breaks the stream
    } kCases[] = {
        {20000, -kHour, true},
        {20000, kHour, true},
        {-20000, 5 * kVideoClockRate, true},
        {-1000, -kHour, true},
        {1, -kHour, true},
        {1, -2 * kVideoClockRate, true},
        {1, kHour, false},
        {1, 20 * kVideoClockRate, false},
    };
    for (const auto& [nSeqStep, llTicks, bBreak] : kCases) {
        Restart(m_ulType);
        Begin();
        EXPECT_EQ(Feed(Frame({"02", "03"})), "02 03;");
        m_source.header.seq = static_cast<uint16_t>(m_source.header.seq + nSeqStep - 1);
        m_source.header.timestamp = static_cast<uint32_t>(m_source.header.timestamp + llTicks);
        const std::string strOut = FeedFrames({"04", "05", "06", "07"});
        const bool bBroken = bTimestamps ? bBreak : nSeqStep != 1;
        EXPECT_EQ(strOut, bBroken ? "lost;04;05;06;07;" : "04;05;06;07;") << nSeqStep << " " << llTicks;
    }
}

// Where pictures come more than a second apart, a picture of one packet is believed only with the next packet.
TEST_P(UnpackerTest, ASlowSenderLosesNoPicture)
{
    Begin();
    m_source.ulTicksPerPicture = GetParam() ? 2 * kVideoClockRate : 0;
    EXPECT_EQ(FeedFrames({"01", "02", "03", "04", "05", "06"}), GetParam() ? "01;02;03;04;05;" : "01;02;03;04;05;06;");
    EXPECT_EQ(Feed(Frame({"07", "08"})), GetParam() ? "06;07 08;" : "07 08;");
}

// Copies of a packet with another time stamp or number, as a damaged link or a hostile far end sends them, and
// random packets change nothing of the stream: every frame comes out as without them. Without time stamps, nothing
// tells a copy a few numbers ahead from a packet that overtook others.
TEST_P(UnpackerTest, StrayPacketsChangeNothing)
{
    constexpr int64_t kSecond = kVideoClockRate;
    constexpr int64_t kHour = 3600 * kSecond;
    constexpr size_t kSeqOffset = 2;
    constexpr size_t kTimestampOffset = 4;
    struct Stray
    {
        int64_t llTicks;
        int nSeqStep;
        size_t nCopies;
        bool bBeforeOriginal;
    };
    const Stray kCases[] = {
        {kHour, 0, 2, false},        {kHour, 0, 2, true},         {-kHour, 0, 2, false},
        {-kHour, 0, 2, true},        {20 * kSecond, 0, 3, false}, {20 * kSecond, 0, 3, true},
        {-20 * kSecond, 0, 3, true}, {2 * kSecond, 0, 2, false},  {2 * kSecond, 0, 2, true},
        {-2 * kSecond, 0, 2, false}, {-2 * kSecond, 0, 2, true},  {0, 1000, 1, false},
        {0, 30000, 2, true},         {0, -5000, 1, false},        {kHour, 30000, 1, true},
    };
    const Stray kAhead[] = {
        {0, 2, 1, false}, {0, 2, 1, true}, {0, 100, 1, false}, {kSecond / 2, 3, 1, true}, {-kSecond / 2, 50, 1, false},
    };
    std::vector<Stray> strays(std::begin(kCases), std::end(kCases));
    if (GetParam())
        strays.insert(strays.end(), std::begin(kAhead), std::end(kAhead));
    std::mt19937 random;
    for (const uint32_t ulType : {kVideoChannelTypeH264, kVideoChannelTypeH263}) {
        Restart(ulType);
        const std::vector<Packets> frames = Frames({2, 1, 3, 1, 1, 2, 1, 1, 2, 1, 1});
        const std::string strClean = FeedInOrder(frames);
        const Packets packets = Joined(frames);
        for (const size_t nAt : {5, 6, 8}) {
            for (const auto& [llTicks, nSeqStep, nCopies, bBeforeOriginal] : strays) {
                ByteVector copy = packets[nAt];
                StoreBigEndian<uint16_t>(&copy[kSeqOffset], LoadBigEndian<uint16_t>(&copy[kSeqOffset]) + nSeqStep);
                StoreBigEndian<uint32_t>(&copy[kTimestampOffset],
                                         static_cast<uint32_t>(RtpGetTimestamp(copy) + llTicks));
                Packets poisoned = packets;
                poisoned.insert(poisoned.begin() + static_cast<ptrdiff_t>(nAt + (bBeforeOriginal ? 0 : 1)), nCopies,
                                copy);
                Restart(ulType);
                EXPECT_EQ(Feed(poisoned), strClean) << ulType << " at " << nAt << ": " << llTicks << " ticks, "
                                                    << nSeqStep << " numbers, before " << bBeforeOriginal;
            }

            Packets poisoned = packets;
            for (int i = 0; i < 30; ++i) {
                ByteVector burst = RandomBytes(kRtpFixedHeaderSize + 4, random);
                RtpHeaderInfo header{.timestamp = static_cast<uint32_t>(random()), .ssrc = kRoomSSRC};
                header.marker = (random() & 1) != 0;
                header.pt = kRoomPayloadType;
                header.seq = static_cast<uint16_t>(random());
                CRtpPacketHelper::Build(header, {}, std::span(burst).subspan(kRtpFixedHeaderSize), burst);
                poisoned.insert(poisoned.begin() + static_cast<ptrdiff_t>(nAt), burst);
            }
            Restart(ulType);
            EXPECT_EQ(Feed(poisoned), strClean) << ulType << " a burst at " << nAt;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Timestamps, UnpackerTest, testing::Bool());

// Once a frame has been produced, a packet of its time stamp, or a late one of a time stamp before it, is too late. The
// stream's newest packet is not, and neither is the frame produced before it, which was out of line. A time stamp far
// from the stream is held back: the next packet tells whether a new stream starts.
TEST(VideoUnpacker2, DropsPacketsOfTheLastFrameOrBeforeIt)
{
    const struct
    {
        bool bLate;
        uint32_t ulAfter;
        const char* szTrace;
    } kCases[] = {
        {false, 0, "it is an older packet."},
        {false, 1, nullptr},
        {false, 0xFFFFFFFF, nullptr},
        {false, 0x80000002, "out of line with the packet flow!"},
        {true, 0, "it is an older packet."},
        {true, 0xFFFFFFFF, "it is an older packet."},
        {true, 1, "out of line with the packet flow!"},
        {true, 0xFFFFFFFF - kVideoClockRate, "out of line with the packet flow!"},
    };
    const uint8_t kPayload[] = {0x41};
    for (const auto& [bLate, ulAfter, szTrace] : kCases) {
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
        source.header.seq = bLate ? produced.back().seqLast : source.header.seq;
        unpacker.FeedRtpPacket(pool.AllocCopy(source.Packet(kPayload, true)));
        for (const char* szDropped : {"it is an older packet.", "out of line with the packet flow!"})
            EXPECT_EQ(log.Count(szDropped), szTrace && szDropped == std::string_view(szTrace) ? 1u : 0u)
                << bLate << " " << std::hex << ulAfter;
    }
}

} // namespace
} // namespace vantu::test
