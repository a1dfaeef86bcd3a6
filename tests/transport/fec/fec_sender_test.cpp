/*
 * Pins down how much parity the sender makes and how it is packed. The table tests follow the path
 * from a loss figure and a temporal layer to a class, a level and a packet count, with literal
 * numbers as expectations. The fixture tests then run RsFecPacker_ProtectLayer over generated
 * layers and check the bytes, counts and sequence numbers of its output, which depend on the
 * packer state kept between calls.
 */
#include "transport/fec/fec_sender.h"

#include "transport/packets.h"
#include "transport/rtp/fec_payload.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

constexpr FecCountTable kPacket = FecCountTable::kPacketLevel;
constexpr FecCountTable kFixed = FecCountTable::kFixedLevel;

// Gives one count per loss class, lowest class first, so that a whole table row can be compared at
// once.
std::vector<int> CountsByClass(FecCountTable table, uint8_t uLevel, uint32_t k)
{
    std::vector<int> counts;
    for (uint8_t uClass = 0; uClass < kFecLossThresholds.size(); ++uClass)
        counts.push_back(GetFecPacketCount(uClass, uLevel, table, k));
    return counts;
}

TEST(FecTables, LossesAndLayersMapToClassesAndLevels)
{
    // The limits are inclusive: 20 is still class 0 and 21 is class 1. Losses beyond the last
    // limit stay in class 5.
    for (const auto& [iLoss, iClass] : {std::pair(0, 0), {20, 0}, {21, 1}, {120, 3}, {151, 5}, {1000, 5}})
        EXPECT_EQ(GetFecLossClass(static_cast<uint16_t>(iLoss)), iClass);
    EXPECT_EQ(GetTemporalLayerFecLevel(2, 1, true), 2);
    EXPECT_EQ(GetTemporalLayerFecLevel(4, 0, false), 1);
    // Arguments the mapping does not cover give kNoFecLevel, not the nearest level.
    EXPECT_EQ(GetTemporalLayerFecLevel(3, 3, true), kNoFecLevel);
    EXPECT_EQ(GetTemporalLayerFecLevel(5, 0, true), kNoFecLevel);
}

TEST(FecTables, GiveTheAgreedCounts)
{
    EXPECT_EQ(CountsByClass(kPacket, 0, 1), (std::vector{0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(CountsByClass(kPacket, 2, 16), (std::vector{1, 1, 2, 4, 5, 9}));
    EXPECT_EQ(CountsByClass(kFixed, 3, 64), (std::vector{6, 9, 14, 19, 23, 38}));
    EXPECT_EQ(GetFecPacketCount(0, 1, kPacket, 33), 1);
    // Either side of a step: one more source packet brings one more parity packet.
    EXPECT_EQ(GetFecPacketCount(5, 1, kPacket, 32), 17);
    EXPECT_EQ(GetFecPacketCount(5, 1, kPacket, 33), 18);
    EXPECT_EQ(BuildFecClassList(3, 0, kPacket, 16), (ByteVector{0, 0, 2, 2, 3, 3}));
}

// Sharing data is sent at level 1, and stays in the lowest class up to a loss of 8 per cent.
TEST(FecTables, SmallPicturesAreNotLeftBare)
{
    EXPECT_EQ(GetFecPacketCount(0, 1, kPacket, 1), 0);
    for (uint32_t k = 2; k <= 8; ++k) {
        EXPECT_EQ(GetFecPacketCount(0, 1, kPacket, k), 1) << k;
        EXPECT_EQ(GetFecPacketCount(0, 2, kPacket, k), 0) << k;
    }
}

TEST(FecTables, TakeAnyLevelAndSize)
{
    // Levels out of range fall back to level 3 of the packet table, even when the fixed table was
    // asked for.
    EXPECT_EQ(CountsByClass(kFixed, 6, 20), CountsByClass(kPacket, 3, 20));
    EXPECT_EQ(CountsByClass(kPacket, 7, 20), CountsByClass(kPacket, 3, 20));
    // Sizes above the largest group of 64 count as 64.
    EXPECT_EQ(CountsByClass(kPacket, 0, 1000), CountsByClass(kPacket, 0, 64));
    EXPECT_EQ(GetFecPacketCount(5, 0, kPacket, 0), 0);
}

TEST(FecTables, CountsGrowWithSizeAndStrength)
{
    for (uint8_t uClass = 0; uClass < kFecLossThresholds.size(); ++uClass) {
        for (uint32_t k = 1; k <= kFecMaxGroupSize; ++k) {
            for (uint8_t uLevel = 0; uLevel < 4; ++uLevel) {
                // For k = 1 the comparison is with an empty group, which gets no parity.
                for (const FecCountTable table : {kPacket, kFixed})
                    ASSERT_GE(GetFecPacketCount(uClass, uLevel, table, k),
                              GetFecPacketCount(uClass, uLevel, table, k - 1));
                // The two tables run in opposite directions: a higher level means less protection
                // in the packet table and more in the fixed one.
                ASSERT_GE(GetFecPacketCount(uClass, uLevel, kPacket, k),
                          GetFecPacketCount(uClass, uLevel + 1, kPacket, k));
                ASSERT_LE(GetFecPacketCount(uClass, uLevel, kFixed, k),
                          GetFecPacketCount(uClass, uLevel + 1, kFixed, k));
            }
        }
    }
}

class FecSender : public testing::Test
{
protected:
    PacketList Protect(const PacketList& layer, uint8_t uLossClass)
    {
        PacketList fec;
        RsFecPacker_ProtectLayer(m_state, layer, uLossClass, kDefaultFecPayloadType, m_pool, fec);
        return fec;
    }

    CSimpleBufferPool m_pool;
    CLayerSource m_source{m_pool, kVideoPayloadType, 0x0102};
    // The first parity packet gets 0xFFFF and the second 0, so a layer with two of them shows the
    // wrap.
    RsFecPackerState m_state{.usNextSeq = 0xFFFF};
};

TEST_F(FecSender, PacketsHaveTheirWireLayout)
{
    const PacketList layer = m_source.NextLayer(1, 4);
    const PacketList fec = Protect(layer, 3);
    ASSERT_EQ(fec.size(), 2u);

    // The parity of a single symbol is that symbol.
    const char* const kHeads[] = {"90 EE FFFF 00000BB8 11223344 BEDE0002 1123C0 2010 000000  00 0102 01 02 0020",
                                  "90 EE 0000 00000BB8 11223344 BEDE0002 1123C0 2030 000000  01 0102 01 02 0020"};
    // The last seven bytes of a head are the FEC header. In 00 0102 01 02 0020 they are index 0,
    // base sequence 0x0102, one source, two parity packets and the length 0x20. The heads differ
    // in sequence number, one extension byte and the index.
    for (size_t i = 0; i < fec.size(); ++i) {
        ByteVector expected = FromHex(kHeads[i]);
        // The symbol is the entire source packet, RTP header included, so a rebuilt packet needs
        // nothing from elsewhere.
        expected.insert(expected.end(), layer[0]->Bytes().begin(), layer[0]->Bytes().end());
        EXPECT_EQ(Copy(fec[i]->Bytes()), expected);
    }
}

TEST_F(FecSender, TheLevelComesFromThePacketsUnlessItIsFixed)
{
    m_source.m_protection.protect_level = 3;
    EXPECT_EQ(Protect(m_source.NextLayer(8), 5).size(), 2u);
    // Zero is a valid fixed level and must override the level 3 still carried by the packets.
    m_state.iFixedLevel = 0;
    EXPECT_EQ(Protect(m_source.NextLayer(8), 5).size(), 6u);
}

TEST_F(FecSender, AGroupThatCannotBeProtectedDoesNotHarmTheOthers)
{
    PacketList layer;
    const auto append = [&](const PacketList& group) { layer.insert(layer.end(), group.begin(), group.end()); };
    // The limit applies to the whole packet, so a payload of that size is too long once its header
    // is added.
    append(m_source.NextLayer(2, kFecMaxPacketSize));
    append(m_source.NextLayer(kFecMaxGroupSize + 1));
    append(m_source.NextLayer(3));
    layer.pop_back(); // this group never ends
    append(m_source.NextLayer(8));
    m_source.m_protection.b_protect = false;
    append(m_source.NextLayer(8));

    const PacketList fec = Protect(layer, 0);
    ASSERT_EQ(fec.size(), 1u);
    const RtpPacket packet = RtpParsePacket(fec[0]->Bytes()).value();
    const FecHeader header = ParseFecPayload(packet.payload).value().header;
    // The groups that failed used up no parity sequence numbers.
    EXPECT_EQ(packet.seq, 0xFFFF);
    // The packet popped off the third group had already been numbered, hence 3 and not 2.
    EXPECT_EQ(header.base_seq, 0x0102 + 2 + 65 + 3);
    EXPECT_EQ(header.src_num, 8);
}

} // namespace
} // namespace vantu
