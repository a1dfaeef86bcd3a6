#include "receive/unpack/unpacker.h"

#include "receive/support/scripted_stream.h"
#include "receive/unpack/cursor_unpacker.h"
#include "support/trace_log.h"
#include "transport/packets.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace vantu::test {
namespace {

class UnpackerTest : public testing::TestWithParam<PayloadFormat>
{
protected:
    bool IsLayered() const { return GetParam() == PayloadFormat::kLayeredVideo; }

    // What came out, as in "1 2x": picture 1, then picture 2 given up.
    std::string Feed(const std::vector<ByteVector>& packets)
    {
        m_records.clear();
        for (const ByteVector& packet : packets) {
            m_unpacker.FeedRtpPacket(m_pool.AllocCopy(packet));
            m_unpacker.Produce(m_pool, m_records);
        }
        std::string strOutcome;
        for (const BsRecord& record : m_records)
            strOutcome +=
                (strOutcome.empty() ? "" : " ") + std::to_string(record.layer_id) + (record.IsIntegrated() ? "" : "x");
        return strOutcome;
    }

    std::vector<ByteVector> ThreePackets(uint16_t usId) { return m_stream.Pack({.usId = usId, .ulSize = 3000}); }
    static uint8_t* Payload(ByteVector& packet) { return packet.data() + RtpGetHeaderLength(packet); }

    CTraceLog m_log;
    CSimpleBufferPool m_pool;
    CUnpacker m_unpacker{GetParam()};
    CScriptedStream m_stream{IsLayered() ? Stream::kCamera : Stream::kSharingData};
    BsRecordList m_records;
};

INSTANTIATE_TEST_SUITE_P(Formats, UnpackerTest,
                         testing::Values(PayloadFormat::kLayeredVideo, PayloadFormat::kSharingData));

TEST_P(UnpackerTest, RebuildsAPictureFromAnyOrderAcrossTheSequenceWrap)
{
    std::array<size_t, 3> order{0, 1, 2};
    do {
        m_stream.usNextSequence = 0xFFFF;
        const ScriptedPicture picture{.usId = 9, .usRefId = 7, .bBase = false, .ulSize = 3000};
        const std::vector<ByteVector> p = m_stream.Pack(picture);
        ASSERT_EQ(Feed({p[order[0]], p[order[1]], p[order[0]], p[order[2]], p[order[1]]}), "9");
        EXPECT_EQ(Copy(m_records[0].pBitstream->Bytes()), picture.ClearBytes());
        EXPECT_EQ(m_records[0].ref_layer_id, 7);
        EXPECT_FALSE(m_records[0].bBaseLayer);
    } while (std::next_permutation(order.begin(), order.end()));

    m_records.clear();
    EXPECT_EQ(m_pool.OutstandingCount(), 0U);
}

// Packets are named by picture and place: "1a" is the first of picture 1's two, "2" the whole of picture 2; picture 6
// has three. After each packet stands what it let out: "1b=1,2x" is picture 1, then picture 2 given up.
TEST_P(UnpackerTest, WaitsForAPacketThatOthersOvertook)
{
    struct Case
    {
        const char* szArrival;
        const char* szOutcome;
    };
    const Case cases[] = {
        // Without reordering nothing waits.
        {"1a 1b 2 3a 3b 4a 4b 5", "1a 1b=1 2=2 3a 3b=3 4a 4b=4 5=5"},
        // One place late, behind a whole picture or the start of one.
        {"1a 2 1b 3a 3b", "1a 2 1b=1,2 3a 3b=3"},
        {"1b 2 1a", "1b 2 1a=1,2"},
        {"3a 4a 3b 4b", "3a 4a 3b=3 4b=4"},
        // Two places late: behind the rest of its picture and a whole one, behind a whole picture of two packets, or
        // behind a whole picture and the start of another.
        {"4b 5 4a", "4b 5 4a=4,5"},
        {"3a 4a 4b 3b 5", "3a 4a 4b 3b=3,4 5=5"},
        {"1a 2 3a 1b 3b", "1a 2 3a 1b=1,2 3b=3"},
        // Three places late is too late: a whole picture behind ends the wait. A late packet of a picture given up or
        // shown goes.
        {"1a 2 3a 3b 1b", "1a 2 3a 3b=1x,2,3 1b"},
        {"4a 6a 6b 6c 4b", "4a 6a 6b 6c=4x,6 4b"},
        {"1a 2 5 6a 1b", "1a 2 5 6a=1x,2,5 1b"},
        {"1a 2 1b 1a 2", "1a 2 1b=1,2 1a 2"},
        // Two incomplete pictures wait; a third gives the oldest up, and an incomplete one between cuts the wait short.
        {"1a 3a 4a 3b", "1a 3a 4a=1x 3b=3"},
        {"1a 3a 5 3b", "1a 3a 5=1x 3b=3,5"},
    };
    std::map<std::string, ByteVector> packets;
    for (const auto& [usId, ulSize] : {std::pair{1, 2000U}, {2, 100U}, {3, 2000U}, {4, 2000U}, {5, 100U}, {6, 3000U}}) {
        const std::vector<ByteVector> picture = m_stream.Pack({.usId = static_cast<uint16_t>(usId), .ulSize = ulSize});
        for (size_t i = 0; i < picture.size(); ++i)
            packets[std::to_string(usId) + (picture.size() > 1 ? std::string(1, char('a' + i)) : "")] = picture[i];
    }
    ASSERT_EQ(packets.size(), 11U);

    for (const Case& test : cases) {
        CUnpacker unpacker(GetParam());
        std::istringstream arrival(test.szArrival);
        std::string strOutcome;
        for (std::string strName; arrival >> strName;) {
            unpacker.FeedRtpPacket(m_pool.AllocCopy(packets.at(strName)));
            BsRecordList records;
            unpacker.Produce(m_pool, records);
            strOutcome += (strOutcome.empty() ? "" : " ") + strName;
            for (size_t i = 0; i < records.size(); ++i)
                strOutcome +=
                    (i ? "," : "=") + std::to_string(records[i].layer_id) + (records[i].IsIntegrated() ? "" : "x");
        }
        EXPECT_EQ(strOutcome, test.szOutcome) << test.szArrival;
    }
}

TEST_P(UnpackerTest, APacketTenSecondsBehindStartsANewFlow)
{
    const uint32_t ulLast = m_stream.ulNextTimestamp = 1000;
    ASSERT_EQ(Feed(m_stream.Pack({.usId = 1})), "1");
    for (const auto& [ulBehind, szOutcome] : {std::pair{0U, ""}, {1U, ""}, {899999U, ""}, {900000U, "2"}}) {
        m_stream.ulNextTimestamp = ulLast - ulBehind;
        EXPECT_EQ(Feed(m_stream.Pack({.usId = 2})), szOutcome) << ulBehind;
    }
    EXPECT_EQ(m_log.Count("it is an older packet. m_ulLastSuccessTimestamp"), 3U);
}

TEST_P(UnpackerTest, AResetForgetsTheLastPictureAndReleasesWhatItHeld)
{
    m_stream.ulNextTimestamp = 5000;
    const auto picture = m_stream.Pack({.usId = 1});
    ASSERT_EQ(Feed(picture), "1");
    ASSERT_EQ(Feed(ThreePackets(2)), "2");
    EXPECT_EQ(Feed({ThreePackets(3)[0]}), "");

    m_unpacker.Reset();
    m_records.clear();
    EXPECT_EQ(m_pool.OutstandingCount(), 0U);
    EXPECT_EQ(Feed(picture), "1") << "a stream that starts again behind the last picture is taken";
}

TEST_P(UnpackerTest, RefusesPayloadsThatOurSendersNeverWrite)
{
    for (uint8_t uType = 23; uType <= 30; ++uType) {
        auto packets = m_stream.Pack({.usId = 1});
        *Payload(packets[0]) = uType;
        packets[0].resize(RtpGetHeaderLength(packets[0]) + 1);
        EXPECT_EQ(Feed(packets), uType == 23 || uType == 30 ? "1" : "") << int{uType};
    }
    auto empty = m_stream.Pack({.usId = 1});
    empty[0].resize(RtpGetHeaderLength(empty[0]));
    EXPECT_EQ(Feed(empty), "");

    m_unpacker.FeedRtpPacket(nullptr);
    EXPECT_TRUE(m_log.Has("Unpacker::FeedRtpPacket() NULL == pRtpBuffer!"));
}

TEST_P(UnpackerTest, ABrokenRunOfFragmentsCountsAsLost)
{
    auto noStart = ThreePackets(1), noEnd = ThreePackets(2), stub = ThreePackets(3);
    Payload(noStart[0])[1] &= 0x7F;
    Payload(noEnd[2])[1] &= 0xBF;
    *Payload(stub[1]) = 1;
    stub[1].resize(RtpGetHeaderLength(stub[1]) + 1);

    EXPECT_EQ(Feed(noStart), "1x");
    EXPECT_EQ(Feed(noEnd), "2x");
    EXPECT_EQ(Feed(stub), "3x");
    EXPECT_EQ(m_log.Count("Unpacker::CRtpFrame::Produce() FUheader mismatching!"), 3U);
}

TEST_P(UnpackerTest, DropsATimeStampThatMixesPictures)
{
    CScriptedStream twin = m_stream;
    auto packets = ThreePackets(1);
    packets[1] = twin.Pack({.usId = 2, .ulSize = 3000})[1];
    EXPECT_EQ(Feed(packets), "");
    EXPECT_EQ(Feed(ThreePackets(3)), "3");
}

TEST(CursorUnpackerTest, RebuildsGivesUpAndRestarts)
{
    struct Step
    {
        const char* szPacket; // flags, 0, sequence number, time stamp, piece
        std::vector<const char*> messages;
    };
    const Step steps[] = {
        {"30 00 0001 00004E20 AA", {"AA"}},
        {"10 00 0000 00004E21 CC", {}}, // last piece first, across the wrap
        {"20 00 FFFF 00004E21 BB", {"BBCC"}},
        {"70 00 0002 00004E22 AA", {}}, // a reserved bit
        {"30 00 0002 00004E22", {}},
        {"30 00 0002 00", {}},
        {"20 00 0003 00004E23 01", {}}, // two may wait
        {"20 00 0005 00004E24 02", {}},
        {"20 00 0007 00004E25 03", {""}},
        {"10 00 0006 00004E24 04", {"0204"}},
        {"30 00 0009 00002715 EE", {}}, // 9999 behind, then 10000
        {"30 00 0009 00002714 EE", {"EE"}},
        {"20 00 000A 00002715 05", {}},
        {"30 00 000C 00002716 07", {}}, // a last piece overtaken
        {"10 00 000B 00002715 06", {"0506", "07"}},
    };
    CSimpleBufferPool pool;
    CASCursorUnpacker unpacker;
    for (const Step& step : steps) {
        CursorRecordList records;
        unpacker.FeedPacket(pool.AllocCopy(FromHex(step.szPacket)));
        unpacker.Produce(pool, records);
        ASSERT_EQ(records.size(), step.messages.size()) << step.szPacket;
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].pMessage ? Copy(records[i].pMessage->Bytes()) : ByteVector(),
                      FromHex(step.messages[i]));
    }
}

TEST(CursorUnpackerTest, TracesAMissingPacket)
{
    CTraceLog log;
    CASCursorUnpacker unpacker;
    unpacker.FeedPacket(nullptr);
    EXPECT_TRUE(log.Has("CASCursorUnpacker::FeedPacket() NULL == pPacketBuffer!"));
}

} // namespace
} // namespace vantu::test
