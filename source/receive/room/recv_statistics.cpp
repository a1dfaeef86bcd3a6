/*
 * Turns arriving RTP packets into the loss, highest sequence number and jitter of a receiver
 * report. Arrivals update one source's counters under the lock; a successful read derives the
 * report from them and moves the prior totals up, which starts the next interval.
 */
#include "receive/room/recv_statistics.h"

#include "core/time/wraparound.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace vantu {
namespace {

constexpr uint32_t kSequenceRange = 0x10000;
constexpr int kJitterShift = 4;
constexpr uint32_t kJitterRounding = 1 << (kJitterShift - 1);

// The report has 24 bits for the number lost.
constexpr int32_t kMinLost = -0x800000;
constexpr int32_t kMaxLost = 0x7FFFFF;

uint32_t FractionLost(uint32_t ulExpected, uint32_t ulReceived)
{
    // Repeats can push the count received past the expected one; the test also keeps a zero from
    // being the divisor.
    if (ulExpected <= ulReceived)
        return 0;
    // In 256ths: 100 expected and 95 received give 1280 / 100 = 12.
    return static_cast<uint32_t>((uint64_t{ulExpected - ulReceived} << CHAR_BIT) / ulExpected);
}

} // namespace

void CRecvStatistics::UpdateRecvStats(const RtpPacket& packet, uint32_t ulArrivalMs)
{
    const CAutoLock lock(m_cs);
    m_trace.Info("UpdateRecvStats() incoming packet. ts = %u, seq = %u.", packet.timestamp, packet.seq);
    if (!m_source) {
        m_trace.Info("UpdateRecvStats() first packet.");
        m_source = Source{.max_seq = packet.seq, .base_seq = packet.seq};
    }
    Source& source = *m_source;
    FollowSequence(source, packet.seq);
    ++source.received;

    const uint32_t ulTransit = ulArrivalMs * kRtpVideoTicksPerMs - packet.timestamp;
    const uint32_t ulChange = ulTransit - std::exchange(source.transit, ulTransit);
    // Unsigned differences wrap, so the smaller of the change and its negation is its size. Jitter
    // 160 (10 ticks) and a change of 26 give 160 + 26 - 10 = 176, or 11 ticks.
    source.jitter += std::min(ulChange, 0 - ulChange) - ((source.jitter + kJitterRounding) >> kJitterShift);
}

void CRecvStatistics::FollowSequence(Source& source, uint16_t seq) const
{
    if (!IsNewerSequenceNumber(seq, source.max_seq))
        return;
    // Newer yet smaller means a wrap: 65535, then 2, adds 65536, so the extended number becomes
    // 65538.
    if (seq < source.max_seq) {
        source.cycles += kSequenceRange;
        m_trace.Info("UpdateRecvStats() Sequence number wrapped. prior seq = %u, seq = %u, cycles = 0x%x.",
                     source.max_seq, seq, source.cycles);
    }
    source.max_seq = seq;
}

bool CRecvStatistics::GetRecvStats(RtcpReportBlock& block)
{
    const CAutoLock lock(m_cs);
    if (!m_source) {
        m_trace.Warning("GetRecvStats() no packet incoming!");
        return false;
    }

    Source& source = *m_source;
    block.ulExtendedHighestSeq = source.cycles + source.max_seq;
    const uint32_t ulExpected = block.ulExtendedHighestSeq - source.base_seq + 1;
    const int32_t nLost = std::clamp(static_cast<int32_t>(ulExpected - source.received), kMinLost, kMaxLost);
    const uint32_t ulFraction = FractionLost(ulExpected - std::exchange(source.expected_prior, ulExpected),
                                             source.received - std::exchange(source.received_prior, source.received));
    // The cast and shift keep a negative count's low 24 bits: -2 lost becomes 0xFFFFFE above the
    // fraction's 8 bits.
    block.ulLoss = static_cast<uint32_t>(nLost) << CHAR_BIT | ulFraction;
    block.ulJitter = source.jitter >> kJitterShift;
    m_trace.Info("GetRecvStats() fraction_lost = %d, cum_lost = %d, ext_max = %u, jitter = %u.", ulFraction, nLost,
                 block.ulExtendedHighestSeq, block.ulJitter);
    return true;
}

} // namespace vantu
