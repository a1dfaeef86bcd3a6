/*
 * Feeds source and parity packets to CRsFECRecover and checks which packets it rebuilds and how
 * long it holds on to buffers. The fixture's Protect makes the parity for a layer from
 * CLayerSource, and Feed hands packets over one at a time and collects whatever comes out. The
 * recoverer keeps its groups between Feed calls, so the order and the split of the calls are part
 * of each test. All buffers come from one pool, whose counters show what is still held.
 */
#include "support/trace_log.h"
#include "transport/fec/fec_sender.h"
#include "transport/fec/rs_fec_recover.h"
#include "transport/packets.h"
#include "transport/rtp/fec_payload.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vantu {
namespace {

class FecRecover : public testing::Test
{
protected:
    FecRecover() { EXPECT_TRUE(m_recover.Init()); }

    PacketList Protect(const PacketList& layer, uint8_t uLossClass = 5, uint8_t uPayloadType = kDefaultFecPayloadType)
    {
        PacketList fec;
        RsFecPacker_ProtectLayer(m_state, layer, uLossClass, uPayloadType, m_pool, fec);
        return fec;
    }

    PacketList Feed(const PacketList& packets)
    {
        PacketList rebuilt;
        for (const BufferPtr& pPacket : packets)
            m_recover.ProcessRtpPacket(pPacket.Get(), m_pool, rebuilt);
        return rebuilt;
    }

    // Loses as many packets as there is parity, or fewer, and shuffles and repeats the rest. Every source must then
    // have arrived or been rebuilt, and all that was rebuilt must be exact.
    void SendOverBadNetwork(const PacketList& layer, uint8_t uLossClass)
    {
        PacketList sent = Protect(layer, uLossClass);
        // At this point the list holds parity alone, so its size is the most that can be lost.
        // Half the runs lose exactly that many, leaving just as many packets as there are sources.
        const size_t lost = m_random() % 2 ? sent.size() : m_random() % (sent.size() + 1);
        sent.insert(sent.end(), layer.begin(), layer.end());
        std::shuffle(sent.begin(), sent.end(), m_random);
        // The list was shuffled, so cutting its tail loses a random mix of sources and parity. At
        // least as many packets as the layer has remain, so the modulo below does not divide by
        // zero.
        sent.resize(sent.size() - lost);
        sent.insert(sent.begin() + m_random() % sent.size(), BufferPtr(sent[m_random() % sent.size()]));

        std::map<uint16_t, BufferPtr> held;
        // Arrived packets are entered first and rebuilt ones second, so a rebuilt packet replaces
        // an arrived one of the same number and gets compared too.
        for (const PacketList& packets : {sent, Feed(sent)}) {
            for (const BufferPtr& pPacket : packets) {
                const std::optional<RtpPacket> packet = RtpParsePacket(pPacket->Bytes());
                ASSERT_TRUE(packet);
                if (packet->pt != kDefaultFecPayloadType)
                    held[packet->seq] = pPacket;
            }
        }
        ASSERT_EQ(held.size(), layer.size());
        for (const BufferPtr& pSource : layer) {
            // Looking up a missing number inserts an empty pointer, which the check below then
            // reports instead of following it.
            const BufferPtr& pHeld = held[RtpParsePacket(pSource->Bytes())->seq];
            ASSERT_TRUE(pHeld == pSource || (pHeld && Copy(pHeld->Bytes()) == Copy(pSource->Bytes())));
        }
    }

    // The RTP header carries extensions, so its length is computed rather than assumed.
    static uint8_t* FecHeaderOf(const BufferPtr& pPacket)
    {
        return pPacket->Data() + RtpGetHeaderLength(pPacket->Bytes());
    }

    // Declared ahead of the source and the recoverer because members are destroyed in reverse: the
    // pool must outlive the buffers they hold.
    CSimpleBufferPool m_pool;
    // Starting at 65534 makes the first layer of three or more packets run across the wrap of the
    // 16-bit sequence number.
    CLayerSource m_source{m_pool, kVideoPayloadType, 65534};
    RsFecPackerState m_state;
    CRsFECRecover m_recover;
    std::mt19937 m_random;
};

TEST_F(FecRecover, RebuildsExactlyUnderLossReorderingAndRepeats)
{
    for (const uint8_t uPayloadType : {kVideoPayloadType, kSharingPayloadType}) {
        for (uint32_t k = 1; k <= kFecMaxGroupSize; ++k) {
            SCOPED_TRACE(k);
            // Starts afresh, since neighbouring rounds reuse the same sequence numbers.
            ASSERT_TRUE(m_recover.Init());
            // Each group of two or more straddles the wrap. For k = 5 it starts at 0 - 2, which is
            // 65534, and ends at 2.
            CLayerSource source(m_pool, uPayloadType, static_cast<uint16_t>(0 - k / 2));
            ASSERT_NO_FATAL_FAILURE(SendOverBadNetwork(source.NextLayer(k), 5));
        }
    }
}

TEST_F(FecRecover, MemoryStaysFlatOverAHundredThousandPackets)
{
    uint32_t ulCreatedEarly = 0;
    for (uint32_t ulLayer = 1; ulLayer <= 10000; ++ulLayer) {
        PacketList layer = m_source.NextLayer(10, 40);
        if (ulLayer % 10 == 0) { // beyond repair: only ageing lets go of these
            // Three packets are held where ten are needed.
            Feed({Protect(layer).front(), layer[0], layer[5]});
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(SendOverBadNetwork(layer, 1));
        // The last early reading is at layer 1999. Over the remaining 8000 layers the pool may
        // grow by less than half of that.
        if (ulLayer < 2000)
            ulCreatedEarly = m_pool.CreatedCount();
    }
    EXPECT_LT(m_pool.CreatedCount(), ulCreatedEarly * 3 / 2);
    m_recover.Uninit();
    EXPECT_EQ(m_pool.OutstandingCount(), 0u);
}

TEST_F(FecRecover, RecoversOnceAsSoonAsEnoughPacketsAreHeld)
{
    CTraceLog log;
    const PacketList layer = m_source.NextLayer(4);
    const PacketList fec = Protect(layer);
    // Five arrivals but three distinct packets, one short of the four needed, so repeats must not
    // count.
    EXPECT_TRUE(Feed({layer[0], fec[1], fec[1], layer[3], layer[3]}).empty());
    EXPECT_EQ(Feed({layer[2]}).size(), 1u);
    EXPECT_TRUE(log.Has("FEC ProcessDataPacket Recover,baseseq = 65534,src packet number = 4 Start"));
    // The group is finished, so parity that turns up late must not rebuild anything a second time.
    EXPECT_TRUE(Feed(fec).empty());
}

TEST_F(FecRecover, AWholeGroupIsDroppedWithoutDecoding)
{
    CTraceLog log;
    {
        const PacketList layer = m_source.NextLayer(4);
        Feed({layer[3], layer[0], layer[2], layer[1]});
        EXPECT_TRUE(Feed(Protect(layer)).empty());
    }
    m_source.m_protection.b_protect = false;
    Feed(m_source.NextLayer(2));
    EXPECT_EQ(m_pool.OutstandingCount(), 0u);
    EXPECT_FALSE(log.Has("Recover"));
}

TEST_F(FecRecover, ListensToTheChosenPayloadType)
{
    const PacketList fec = Protect(m_source.NextLayer(1), 5, 120);
    // One parity packet is enough for a group of one source, so an empty result means the payload
    // type was ignored.
    EXPECT_TRUE(Feed(fec).empty());
    EXPECT_FALSE(m_recover.SetFecPayloadType(-1));
    EXPECT_TRUE(m_recover.SetFecPayloadType(120));
    EXPECT_EQ(Feed(fec).size(), 1u);
}

TEST_F(FecRecover, ForgedFecPacketsGiveNothing)
{
    using Forge = void (*)(CSimpleBuffer&, uint8_t * pHeader);
    // Header bytes: 0 is the index, 1 and 2 the base sequence number, 3 the source count, 4 the
    // parity count, 5 and 6 a length. Indexes start at 0, so one equal to the parity count is just
    // out of range; 65 is one more than the largest group.
    const Forge kForgeries[] = {
        [](CSimpleBuffer&, uint8_t* pHeader) { pHeader[0] = pHeader[4]; }, // an index beyond the count
        [](CSimpleBuffer&, uint8_t* pHeader) { pHeader[3] = 0; },
        [](CSimpleBuffer&, uint8_t* pHeader) { pHeader[3] = 65; },
        [](CSimpleBuffer&, uint8_t* pHeader) { pHeader[4] = 65; },
        [](CSimpleBuffer&, uint8_t* pHeader) { ++pHeader[6]; }, // a length beyond the decoded bytes
        [](CSimpleBuffer& packet, uint8_t*) { EXPECT_TRUE(packet.SetDataLength(kRtpPacketBufferSize)); },
        [](CSimpleBuffer& packet, uint8_t* pHeader) { // padding that swallows the end of the FEC header
            packet.Data()[0] |= 0x20;
            // The padding length is chosen to leave six bytes of payload, one fewer than the FEC
            // header's seven.
            packet.Bytes().back() = static_cast<uint8_t>(packet.Data() + packet.DataLength() - pHeader - 6);
        },
    };
    for (const Forge forge : kForgeries) {
        // With a single source, an untouched parity packet would rebuild it at once, so an empty
        // result is due to the forgery.
        const BufferPtr pFec = Protect(m_source.NextLayer(1, 20)).front();
        forge(*pFec, FecHeaderOf(pFec));
        EXPECT_TRUE(Feed({pFec}).empty());
    }
}

TEST_F(FecRecover, AnOverlongSourceFailsItsGroup)
{
    const PacketList layer = m_source.NextLayer(2);
    const PacketList fec = Protect(layer);
    // Lengthened after the parity was made. One source and one parity packet are enough in number,
    // so it is the length that stops the decoding.
    ASSERT_TRUE(layer[0]->SetDataLength(kRtpPacketBufferSize));
    EXPECT_TRUE(Feed({layer[0], fec[0]}).empty());
}

TEST_F(FecRecover, SourcesTakenByAnOverlappingGroupAreNotCounted)
{
    const PacketList layer = m_source.NextLayer(4);
    const PacketList fec = Protect(layer);
    const BufferPtr pOverlap = m_pool.AllocCopy(fec[0]->Bytes());
    // The low byte of the base sequence number goes from 0xFE to 0xFF, so no carry is needed.
    FecHeaderOf(pOverlap)[2] += 1; // claims to cover the second source alone
    FecHeaderOf(pOverlap)[3] = 1;

    // The overlapping group takes layer[1] away, which leaves the first group with layer[0] and
    // two parity packets, three of four.
    EXPECT_TRUE(Feed({layer[0], layer[1], fec[0], pOverlap, fec[1]}).empty());
    const PacketList rebuilt = Feed({fec[2]});
    // The packet taken away is rebuilt along with the two that never arrived.
    ASSERT_EQ(rebuilt.size(), 3u);
    EXPECT_EQ(Copy(rebuilt[0]->Bytes()), Copy(layer[1]->Bytes()));
}

TEST_F(FecRecover, PacketsFromTheLastRoundOfSequenceNumbersAreNotUsed)
{
    Feed({m_source.NextLayer(2).front()});
    // Steps of 1000 are far below half the number range, so each counts as forward movement, and
    // together they go almost once round.
    for (uint16_t usSeq = 1000; usSeq < 65000; usSeq += 1000) {
        CLayerSource unprotected(m_pool, kVideoPayloadType, usSeq);
        unprotected.m_protection.b_protect = false;
        Feed(unprotected.NextLayer(1));
    }

    // Uses 65534 again with another payload size. If the old packet of that number were still
    // held, it would be decoded in place of the new one and spoil the result.
    const PacketList layer = CLayerSource(m_pool, kVideoPayloadType, 65534).NextLayer(2, 77);
    const PacketList rebuilt = Feed({layer[0], Protect(layer).front()});
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_EQ(Copy(rebuilt[0]->Bytes()), Copy(layer[1]->Bytes()));
}

} // namespace
} // namespace vantu
