#include "transport/rtp/rtcp_reports.h"

#include "core/arithmetic.h"
#include "transport/rtp/rtp_wire.h"

#include <bit>
#include <climits>
#include <initializer_list>

namespace vantu {
namespace {

uint8_t* WriteWords(uint8_t* pOut, std::initializer_list<uint32_t> words)
{
    for (const uint32_t ulWord : words) {
        StoreBigEndian<uint32_t>(pOut, ulWord);
        pOut += kRtpWordSize;
    }
    return pOut;
}

// The words are those between the packet's first word and its report blocks.
uint32_t BuildReport(RtcpType type, std::initializer_list<uint32_t> words, std::span<const RtcpReportBlock> blocks,
                     std::span<uint8_t> out)
{
    const size_t size = kRtpWordSize * (1 + words.size()) + kRtcpReportBlockSize * blocks.size();
    if (blocks.size() > kRtcpMaxReportBlocks || size > out.size())
        return 0;

    out[0] = static_cast<uint8_t>(kRtpVersion2 | blocks.size());
    out[1] = static_cast<uint8_t>(type);
    DeclareSize(out.first(size));
    uint8_t* pNext = WriteWords(&out[kRtpWordSize], words);
    for (const RtcpReportBlock& block : blocks) {
        const uint32_t ulFractionFirst = std::rotr(block.ulLoss, CHAR_BIT);
        pNext = WriteWords(pNext, {block.ulSSRC, ulFractionFirst, block.ulExtendedHighestSeq, block.ulJitter,
                                   block.ulLSR, block.ulDLSR});
    }
    return static_cast<uint32_t>(size);
}

} // namespace

uint32_t CRtcpPacketHelper_SR::Build(const RtcpSenderInfo& info, uint32_t ulSSRC,
                                     std::span<const RtcpReportBlock> blocks, std::span<uint8_t> out)
{
    const uint32_t ulSeconds = HighWord(info.ullNtpTimestamp);
    const uint32_t ulFraction = LowWord(info.ullNtpTimestamp);
    return BuildReport(RtcpType::kSenderReport,
                       {ulSSRC, ulSeconds, ulFraction, info.ulRtpTimestamp, info.ulPacketCount, info.ulOctetCount},
                       blocks, out);
}

uint32_t CRtcpPacketHelper_RR::Build(uint32_t ulSSRC, std::span<const RtcpReportBlock> blocks, std::span<uint8_t> out)
{
    return BuildReport(RtcpType::kReceiverReport, {ulSSRC}, blocks, out);
}

} // namespace vantu
