#include "receive/unpack/unpacker.h"

#include "receive/support/scripted_stream.h"
#include "receive/unpack/cursor_unpacker.h"
#include "support/trace_log.h"
#include "transport/packets.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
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
        // Two packets late together still complete their pictures. Once a third packet has overtaken what the oldest
        // misses, a whole picture ends its wait, and so do two incomplete ones.
        {"1a 3a 5 1b 3b", "1a 3a 5 1b=1 3b=3,5"},
        {"1a 3a 4a 1b 3b 4b", "1a 3a 4a 1b=1 3b=3 4b=4"},
        {"1a 3a 5 3b", "1a 3a 5 3b=1x,3,5"},
        {"1a 3a 6a 6b 4a", "1a 3a 6a 6b=1x 4a=3x"},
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

// A seeded network between a sender of pictures of one to four packets and the unpacker: packets lost alone or in
// bursts, and others one or two places late, several at once too, across the wrap of sequence numbers and time stamps.
// Whatever it did, pictures come out in order, whole only when nothing was lost and given up only when something was;
// a whole picture waits only behind an older one that is still coming in, and at most three wait. Every picture whose
// packets all came, none more than two places late, comes out whole, unless a newer one was whole before any of it
// came: nothing tells that it is missing then.
TEST_P(UnpackerTest, ShowsWhatArrivedThroughLossAndSmallReorderings)
{
    struct Network
    {
        uint32_t ulSeed;
        double dLoss;
        double dBurst; // of two to four packets
        double dLate;
    };
    const Network networks[] = {
        {1, 0, 0, 0},       {2, 0, 0, 0.05},  {3, 0, 0, 0.3},       {4, 0.01, 0, 0.05},
        {5, 0.05, 0, 0.05}, {6, 0.1, 0, 0.1}, {7, 0.02, 0.02, 0.1}, {8, 0.05, 0.05, 0.3},
    };
    constexpr size_t kPictures = 600;
    constexpr size_t kCleanTail = 3; // one packet each, so that all before them comes out

    for (const Network& network : networks) {
        SCOPED_TRACE(network.ulSeed);
        std::mt19937 random(network.ulSeed);
        const auto chance = [&](double dChance) { return random() < dChance * std::mt19937::max(); };

        struct Sent
        {
            size_t picture;
            ByteVector bytes;
            double dArrival; // in places of the sending order
        };
        std::vector<ScriptedPicture> pictures;
        std::vector<Sent> sent;
        CScriptedStream stream = m_stream;
        for (size_t i = 0; i < kPictures + kCleanTail; ++i) {
            const bool bTail = i >= kPictures;
            const uint32_t ulPackets = bTail ? 1 : 1 + random() % 4;
            pictures.push_back({.usId = static_cast<uint16_t>(i), .ulSize = 100 + (ulPackets - 1) * 1200});
            for (ByteVector& packet : stream.Pack(pictures.back()))
                sent.push_back({i, std::move(packet), static_cast<double>(sent.size())});
        }

        std::vector<size_t> lost(pictures.size());
        std::vector<Sent*> arrivals;
        for (size_t i = 0, burst = 0; i < sent.size(); ++i) {
            if (sent[i].picture >= kPictures) {
                arrivals.push_back(&sent[i]);
                continue;
            }
            if (burst == 0 && chance(network.dBurst))
                burst = 2 + random() % 3;
            if (burst > 0 || chance(network.dLoss)) {
                burst -= burst > 0 ? 1 : 0;
                ++lost[sent[i].picture];
                continue;
            }
            if (chance(network.dLate))
                sent[i].dArrival += 1.5 + random() % 3;
            arrivals.push_back(&sent[i]);
        }
        std::stable_sort(arrivals.begin(), arrivals.end(),
                         [](const Sent* pOne, const Sent* pOther) { return pOne->dArrival < pOther->dArrival; });

        // When each picture began to arrive, when it had all come, and how many places late its latest packet was:
        // by how many of those sent after it.
        std::vector<size_t> first(pictures.size(), SIZE_MAX), whole(pictures.size(), SIZE_MAX);
        std::vector<size_t> late(pictures.size());
        for (size_t place = 0; place < arrivals.size(); ++place) {
            const size_t picture = arrivals[place]->picture;
            first[picture] = std::min(first[picture], place);
            whole[picture] = place;
            const auto overtakers =
                std::count_if(arrivals.begin() + static_cast<ptrdiff_t>(place - std::min<size_t>(place, 16)),
                              arrivals.begin() + static_cast<ptrdiff_t>(place),
                              [&](const Sent* pOther) { return pOther > arrivals[place]; });
            late[picture] = std::max(late[picture], static_cast<size_t>(overtakers));
        }
        for (size_t i = 0; i < pictures.size(); ++i) {
            if (lost[i] > 0)
                whole[i] = SIZE_MAX;
        }

        CUnpacker unpacker(GetParam());
        std::set<size_t> held;
        std::optional<size_t> last;
        std::vector<bool> shown(pictures.size());
        for (size_t place = 0; place < arrivals.size(); ++place) {
            const size_t picture = arrivals[place]->picture;
            if (!last || picture > *last)
                held.insert(picture);
            unpacker.FeedRtpPacket(m_pool.AllocCopy(arrivals[place]->bytes));
            BsRecordList records;
            unpacker.Produce(m_pool, records);

            for (const BsRecord& record : records) {
                const size_t out = record.layer_id;
                ASSERT_TRUE(!last || out > *last) << out << " after " << *last;
                if (record.IsIntegrated()) {
                    ASSERT_EQ(lost[out], 0U) << out;
                    EXPECT_EQ(Copy(record.pBitstream->Bytes()), pictures[out].ClearBytes()) << out;
                    shown[out] = true;
                } else {
                    ASSERT_TRUE(lost[out] > 0 || late[out] > 2) << out << " given up at " << place;
                }
                held.erase(out);
                last = out;
            }
            ASSERT_LE(held.size(), 3U) << "at " << place;
            ASSERT_TRUE(held.empty() || whole[*held.begin()] > place) << *held.begin() << " at " << place;
        }
        EXPECT_TRUE(held.empty());

        size_t required = 0;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const bool bOvertaken = std::any_of(whole.begin() + static_cast<ptrdiff_t>(i) + 1, whole.end(),
                                                [&](size_t place) { return place < first[i]; });
            if (lost[i] == 0 && late[i] <= 2 && !bOvertaken) {
                ++required;
                EXPECT_TRUE(shown[i]) << i;
            }
        }
        EXPECT_GT(required, kPictures / 2);
        EXPECT_EQ(m_pool.OutstandingCount(), 0U);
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
        {"20 00 0003 00004E23 01", {}}, // two may wait, and more behind a late piece
        {"20 00 0005 00004E24 02", {}},
        {"20 00 0007 00004E25 03", {}},
        {"10 00 0006 00004E24 04", {"", "0204"}},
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
