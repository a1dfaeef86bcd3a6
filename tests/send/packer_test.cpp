#include "send/packet/layer_packer.h"
#include "send/packet/rs_fec_packer.h"
#include "send/sharing/cursor_packer.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vantu {
namespace {

using Bytes = std::vector<uint8_t>;
using Sizes = std::vector<size_t>;

class LayerPackerTest : public testing::Test
{
protected:
    std::vector<RtpPacket> Pack(const PayloadDialect& dialect, size_t nBytes, PackLayerInfo info = {})
    {
        m_layer.resize(nBytes);
        std::iota(m_layer.begin(), m_layer.end(), uint8_t{0x65});
        info.layer.data = m_layer;
        m_packer.Init(dialect, 0x01020304);
        m_buffers = m_packer.Pack(info, m_pool);

        std::vector<RtpPacket> packets;
        for (const BufferPtr& pBuffer : m_buffers)
            packets.push_back(RtpParsePacket(pBuffer->Bytes()).value());
        return packets;
    }

    CSimpleBufferPool m_pool;
    CLayerPacker m_packer;
    Bytes m_layer;
    PacketList m_buffers;
};

TEST_F(LayerPackerTest, WritesTheExactBytesOfEachDialect)
{
    const PackLayerInfo info{.layer = {.uSpatialId = 2,
                                       .uTemporalId = 1,
                                       .iFlag = kIFlagIdr,
                                       .bBase = true,
                                       .usLayerId = 0xA1A2,
                                       .usRefLayerId = 0xB1B2,
                                       .usRefIId = 0xC1C2},
                             .ulTimestamp = 0x0A0B0C0D,
                             .priorities = {2, {5, 15}},
                             .iFecLevel = 3,
                             .uEncryptionMethod = 2,
                             .uRotation = 1,
                             .logicalSize = {0x0780, 0x0438}};
    const Bytes priorities{0x11, 0x25, 0xF0};
    const Bytes video{0x35, 0xBE, 0xF2, 0xA1, 0xA2, 0xB1, 0xB2};
    const Bytes sharing{0x47, 0xBE, 0xE9, 0xA1, 0xA2, 0xB1, 0xB2, 0xC1, 0xC2};
    const Bytes size{0x63, 0x07, 0x80, 0x04, 0x38};
    const std::pair<PayloadDialect, std::vector<Bytes>> cases[] = {
        {kCameraDialect, {{0x80 | 98}, {0xBE, 0xDE, 0, 3}, priorities, video, {0x50, 0x40}}},
        {kSharingDataDialect, {{0x80 | 99}, {0xBE, 0xDE, 0, 5}, priorities, sharing, size, {0, 0, 0}}},
        {kSharingVideoDialect, {{0x80 | 99}, {0xBE, 0xDE, 0, 6}, priorities, video, sharing, size}},
    };
    for (const auto& [dialect, parts] : cases) {
        ASSERT_EQ(Pack(dialect, 2, info).size(), 1u);
        const std::span packet = m_buffers[0]->Bytes();
        Bytes expected{0x90, parts[0][0], packet[2], packet[3], 0x0A, 0x0B, 0x0C, 0x0D, 1, 2, 3, 4};
        for (const Bytes& part : std::span(parts).subspan(1))
            expected.insert(expected.end(), part.begin(), part.end());
        expected.insert(expected.end(), {0x65, 0x66});
        EXPECT_EQ(Bytes(packet.begin(), packet.end()), expected) << dialect.szPacker;
    }
}

TEST_F(LayerPackerTest, CutsLayersIntoEvenFragments)
{
    const PackLayerInfo strongBase{.layer = {.bBase = true}, .iFecLevel = 0};
    const struct
    {
        PayloadDialect dialect;
        size_t nBytes;
        PackLayerInfo info;
        Sizes payloads;
    } cases[] = {
        {kCameraDialect, 0, {}, {}},
        {kCameraDialect, 1200, {}, {1200}},
        {kCameraDialect, 1201, {}, {602, 602}},
        {kSharingDataDialect, 2402, {}, {803, 802, 802}},
        {kCameraDialect, 1300, strongBase, {435, 435, 435}},
        {kCameraDialect, 3000, strongBase, {602, 602, 602, 602, 601}},
        {kSharingVideoDialect, 1200, strongBase, {1200}},
    };
    for (const auto& c : cases) {
        Sizes payloads;
        for (const RtpPacket& packet : Pack(c.dialect, c.nBytes, c.info))
            payloads.push_back(packet.payload.size());
        EXPECT_EQ(payloads, c.payloads) << c.nBytes;
    }
}

TEST_F(LayerPackerTest, FragmentsRejoinAndFormEvenFecGroups)
{
    const std::vector<RtpPacket> packets = Pack(kCameraDialect, 130 * kMaxPayloadSize, {.layer = {}, .iFecLevel = 1});
    Bytes joined{0x65};
    Sizes starts, ends;
    for (size_t i = 0; i < packets.size(); ++i) {
        const RtpPacket& packet = packets[i];
        EXPECT_EQ(packet.seq, static_cast<uint16_t>(packets[0].seq + i));
        EXPECT_EQ(packet.marker, i == 129);
        EXPECT_EQ(packet.payload[0], 0x7C);
        EXPECT_EQ(packet.payload[1], i == 0 ? 0x85 : i == 129 ? 0x45 : 0x05);
        joined.insert(joined.end(), packet.payload.begin() + 2, packet.payload.end());

        const LayerProtection protection = RtpHdrExt_Parse(packet.extension).video->protection;
        if (protection.b_fec_start)
            starts.push_back(i);
        if (protection.b_fec_end)
            ends.push_back(i);
    }
    EXPECT_EQ(joined, m_layer);
    EXPECT_EQ(starts, (Sizes{0, 44, 87}));
    EXPECT_EQ(ends, (Sizes{43, 86, 129}));
}

// Runs dry after a given number of new buffers.
class CDryingPool : public CSimpleBufferPool
{
public:
    size_t nLeft = 0;

protected:
    CSimpleBuffer* NewBuffer(std::shared_ptr<CFreeList> pHome) override
    {
        if (nLeft == 0)
            return nullptr;
        --nLeft;
        return CSimpleBufferPool::NewBuffer(std::move(pHome));
    }
};

TEST_F(LayerPackerTest, ALayerThatThePoolCannotHoldUsesNoSequenceNumber)
{
    CTraceLog log;
    CDryingPool pool;
    const Bytes small(3 * kMaxPayloadSize, 0x65), large(4 * kMaxPayloadSize, 0x65);
    m_packer.Init(kCameraDialect, 1);
    const auto lastSequence = [](const PacketList& packets) { return RtpParsePacket(packets.back()->Bytes())->seq; };

    pool.nLeft = 3;
    const uint16_t usLast = lastSequence(m_packer.Pack({.layer = {.data = small}}, pool));
    EXPECT_TRUE(m_packer.Pack({.layer = {.data = large}}, pool).empty());
    EXPECT_TRUE(log.Has("CVideoPacker::Pack() pool.GetBuffer failed!"));
    EXPECT_EQ(pool.OutstandingCount(), 0u);

    const PacketList next = m_packer.Pack({.layer = {.data = small}}, pool);
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(RtpParsePacket(next.front()->Bytes())->seq, static_cast<uint16_t>(usLast + 1));
}

TEST(ASCursorPacker, AMessageThatThePoolCannotHoldUsesNoCounter)
{
    CTraceLog log;
    CDryingPool pool;
    CASCursorPacker packer;
    const Bytes small(3 * kMaxPayloadSize, 9), large(4 * kMaxPayloadSize, 9);
    const auto counter = [](const BufferPtr& pPacket) { return pPacket->Data()[2] << 8 | pPacket->Data()[3]; };

    pool.nLeft = 3;
    const int iLast = counter(packer.Pack(small, 0, pool).back());
    EXPECT_TRUE(packer.Pack(large, 0, pool).empty());
    EXPECT_TRUE(log.Has("CASCursorPacker::Pack() pool.GetBuffer failed!"));
    EXPECT_EQ(pool.OutstandingCount(), 0u);

    const PacketList next = packer.Pack(small, 0, pool);
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(counter(next.front()), static_cast<uint16_t>(iLast + 1));
}

TEST_F(LayerPackerTest, FecFollowsTheLossClassAndOnlyProtectedLayers)
{
    CASRsFECPacker fec;
    Pack(kSharingDataDialect, 65 * kMaxPayloadSize, {.layer = {}, .iFecLevel = 1});
    fec.UpdateLossRatio(0, 1000);
    EXPECT_EQ(fec.GenerateFecPackets(m_buffers, m_pool).size(), 2u) << "the first report only opens the window";
    fec.UpdateLossRatio(1, 0);
    EXPECT_EQ(fec.GenerateFecPackets(m_buffers, m_pool).size(), 35u);

    Pack(kSharingDataDialect, 65 * kMaxPayloadSize);
    EXPECT_TRUE(fec.GenerateFecPackets(m_buffers, m_pool).empty());
}

TEST(RsFecPacker, APeakOfLossHoldsForTenSecondsAndThenItsRunnerUp)
{
    CVideoRsFECPacker fec;
    const std::array<uint32_t, 3> reports[] = {{0, 100, 3}, {5000, 30, 3}, {10000, 0, 3}, {11000, 0, 1}, {22000, 0, 0}};
    for (const auto& [ulTime, ulLoss, ulClass] : reports) {
        fec.UpdateLossRatio(ulTime, static_cast<uint16_t>(ulLoss));
        EXPECT_EQ(fec.LossClass(), ulClass) << ulTime;
    }
}

// Sharing classes a quarter of the report, and its first report only opens the window.
TEST(RsFecPacker, SharingHoldsAQuarterOfItsPeakForTenSeconds)
{
    CASRsFECPacker fec;
    CTraceLog log;
    const std::array<uint32_t, 3> reports[] = {{0, 0, 0}, {1000, 400, 3}, {2000, 100, 3}, {13000, 200, 2}};
    for (const auto& [ulTime, ulLoss, ulClass] : reports) {
        fec.UpdateLossRatio(ulTime, static_cast<uint16_t>(ulLoss));
        EXPECT_EQ(fec.LossClass(), ulClass) << ulTime;
    }
    EXPECT_FALSE(log.Has("loss_ratio =  0"));
    EXPECT_TRUE(log.Has("CASRsFECPacker::Pack loss_ratio = 25, max_loss_rate_10s =100, m_fec_level = 3"));
    EXPECT_TRUE(log.Has("CASRsFECPacker::Pack loss_ratio = 50, max_loss_rate_10s = 50, m_fec_level = 2"));
}

TEST(RsFecPacker, TheCostliestClassesNeedAHighAverage)
{
    CVideoRsFECPacker fec;
    for (uint32_t ulSecond = 0; ulSecond <= 11; ++ulSecond) {
        fec.UpdateLossRatio(ulSecond * 1000, 200);
        EXPECT_EQ(fec.LossClass(), ulSecond < 11 ? 3 : 5);
    }
}

} // namespace
} // namespace vantu
