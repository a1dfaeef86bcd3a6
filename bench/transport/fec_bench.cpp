/*
 * Measures forward error correction in two ways. The first times the Reed-Solomon encoder against
 * that of ISA-L on the same symbols, after checking that both produce the same parity. The second
 * feeds lossy streams to receivers and compares one that has run for long with fresh ones, so that
 * state which piles up shows as a ratio above one.
 */
#include "support/bench.h"
#include "transport/fec/fec_sender.h"
#include "transport/fec/reed_solomon.h"
#include "transport/fec/rs_fec_recover.h"
#include "transport/packets.h"

#include <cstdio>
#include <cstdlib>
#include <isa-l/erasure_code.h>

using namespace vantu;

namespace {

// Our throughput over that of ISA-L, with the same matrix.
double CompareWithIsal()
{
    constexpr int kSources = 32, kParity = 8, kSize = 1200, kTableBytesPerFactor = 32;
    std::mt19937 random;
    std::vector<ByteVector> symbols(kSources + kParity);
    std::vector<uint8_t*> pointers;
    for (ByteVector& symbol : symbols) {
        symbol = RandomBytes(kSize, random);
        // These pointers lead into the symbols' own storage, so no symbol may be resized from here
        // on.
        pointers.push_back(symbol.data());
    }
    const std::vector<GfSymbol> sources(symbols.begin(), symbols.begin() + kSources);

    ByteVector factors = RsGetCode(kSources + kParity, kSources)->parityRows;
    // ISA-L expands each factor into a table of 32 bytes: 8 x 32 factors give 8192 bytes.
    ByteVector tables(factors.size() * kTableBytesPerFactor);
    ec_init_tables(kSources, kParity, factors.data(), tables.data());

    const auto ours = [&] {
        RsEncode(*RsGetCode(kSources + kParity, kSources), sources, std::span(pointers).last(kParity));
    };
    const auto theirs = [&] {
        ec_encode_data_avx2(kSize, kSources, kParity, tables.data(), &pointers[0], &pointers[kSources]);
    };

    // Both encoders write their parity into the same last 8 symbols, so the first result is copied
    // before the second encoder overwrites it.
    ours();
    const std::vector<ByteVector> ourResult = symbols;
    theirs();
    if (symbols != ourResult) {
        std::fputs("The two encoders disagree.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    // Throughput is the inverse of time, so their time goes on top: 2 ms for theirs and 1 ms for
    // ours gives 2.
    return bench::MedianRatio(theirs, ours);
}

// A receiver on a link where every fourth group needs recovery and every twentieth is beyond it.
class CLossyStream
{
public:
    CLossyStream() { (void)m_recover.Init(); } // It fails only out of memory.

    // The time that the receiver takes over the next thousand packets.
    double TimeThousandPackets()
    {
        // The packets are made before the clock is read, so only the receiver's work is timed.
        PacketList packets;
        while (packets.size() < kPackets)
            AppendGroup(packets);

        PacketList rebuilt;
        const double dStart = bench::CpuSeconds();
        for (const BufferPtr& pPacket : packets)
            m_recover.ProcessRtpPacket(pPacket.Get(), m_pool, rebuilt);
        // Whole groups are appended, so there can be more than 1000 packets. The time is scaled
        // back to exactly 1000.
        return (bench::CpuSeconds() - dStart) * kPackets / packets.size();
    }

private:
    static constexpr size_t kPackets = 1000;
    static constexpr uint32_t kGroupSize = 10, kPayloadSize = 1200, kLossClass = 1;

    void AppendGroup(PacketList& packets)
    {
        const PacketList layer = m_source.NextLayer(kGroupSize, kPayloadSize);
        ++m_ulGroups;
        // Groups 4, 8, 12 and 16 lose one packet of ten, group 20 loses five, and the others none.
        const uint32_t ulLost = m_ulGroups % 20 == 0 ? kGroupSize / 2 : m_ulGroups % 4 == 0;
        packets.insert(packets.end(), layer.begin() + ulLost, layer.end());
        // The parity is computed over the whole layer, including the packets left out above, or
        // they could not be rebuilt.
        RsFecPacker_ProtectLayer(m_state, layer, kLossClass, kDefaultFecPayloadType, m_pool, packets);
    }

    // Declared first because the source keeps using it, so it has to be destroyed last.
    CSimpleBufferPool m_pool;
    CLayerSource m_source{m_pool, kVideoPayloadType, 0};
    RsFecPackerState m_state;
    CRsFECRecover m_recover;
    uint32_t m_ulGroups = 0;
};

// The cost of a packet after a million over that after a thousand.
double MeasureReceiverGrowth()
{
    CLossyStream old;
    for (int i = 0; i < 1000; ++i)
        old.TimeThousandPackets();

    std::vector<double> ratios;
    for (int i = 0; i < bench::kDefaultRounds; ++i) {
        // Each round takes a fresh receiver and times its second thousand, so the costs of
        // starting up stay out. The old one carries on from round to round.
        CLossyStream young;
        young.TimeThousandPackets();
        ratios.push_back(old.TimeThousandPackets() / young.TimeThousandPackets());
    }
    return bench::Median(ratios);
}

} // namespace

int main()
{
    // The ISA-L function called there consists of AVX2 instructions, which would crash on a
    // processor without them.
    if (GetBestGfKernel() == GfKernel::kAvx2)
        bench::Report("fec_vs_isal", CompareWithIsal());
    bench::Report("fec_receiver_growth", MeasureReceiverGrowth());
}
