#include "transport/rtp/rtcp_parse.h"

#include "core/arithmetic.h"
#include "core/trace.h"
#include "transport/rtp/rtp_wire.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantu {
namespace {

constexpr uint8_t kCountMask = 0x1F;

constexpr size_t kFirBodySize = 4;      // the SSRC
constexpr size_t kAppHeadSize = 8;      // the SSRC and the name
constexpr size_t kFeedbackHeadSize = 8; // the SSRCs of the sender and of the media source
constexpr size_t kSdesItemHeadSize = 2; // the type and the length

constexpr uint8_t kGenericNackFormat = 1;
constexpr uint8_t kPliFormat = 1;
constexpr uint8_t kSliFormat = 2;
constexpr uint8_t kRpsiFormat = 3;

struct RtcpPacket
{
    RtcpType type;
    uint8_t uCount;                // of blocks or sources; the subtype of APP; the format of feedback
    std::span<const uint8_t> body; // after the first word, without padding
    size_t length;                 // without padding, which may even claim the first word

    uint32_t Word(size_t index) const { return LoadBigEndian<uint32_t>(&body[index * kRtpWordSize]); }
};

std::optional<RtcpPacket> ParseHeader(std::span<const uint8_t> packet)
{
    if (packet.size() < kRtpWordSize || !IsRtpVersion2(packet) || packet.size() != GetDeclaredSize(packet))
        return std::nullopt;
    const uint32_t ulPadding = GetRtpPadding(packet);
    if (ulPadding % kRtpWordSize != 0 || ulPadding > packet.size())
        return std::nullopt;

    const size_t length = packet.size() - ulPadding;
    const size_t end = std::max<size_t>(length, kRtpWordSize);
    return RtcpPacket{static_cast<RtcpType>(packet[1]), static_cast<uint8_t>(packet[0] & kCountMask),
                      packet.first(end).subspan(kRtpWordSize), length};
}

void TraceInvalid(const char* szKind)
{
    Trace(kTraceError, "CRtcpParse::ProcessRTCP() received a invalid RTCP %s packet.", szKind);
}

void TraceUnknownFormat(const char* szKind, uint8_t uFormat)
{
    Trace(kTraceError, "CRtcpParse::ProcessRTCP() unknown %s Feedback message type,fmt = %d.", szKind, uFormat);
}

using ReportBlocks = std::array<RtcpReportBlock, kRtcpMaxReportBlocks>;

// Nothing unless the blocks fill exactly what follows the report's fixed part.
std::optional<std::span<const RtcpReportBlock>> RtcpParseReportBlocks(const RtcpPacket& packet, size_t fixedSize,
                                                                      ReportBlocks& storage)
{
    if (kRtpWordSize + packet.body.size() != fixedSize + packet.uCount * kRtcpReportBlockSize)
        return std::nullopt;

    size_t word = fixedSize / kRtpWordSize - 1;
    const std::span blocks = std::span(storage).first(packet.uCount);
    for (RtcpReportBlock& block : blocks) {
        block.ulSSRC = packet.Word(word++);
        block.ulLoss = std::rotl(packet.Word(word++), CHAR_BIT); // the fraction comes first on the wire
        block.ulExtendedHighestSeq = packet.Word(word++);
        block.ulJitter = packet.Word(word++);
        block.ulLSR = packet.Word(word++);
        block.ulDLSR = packet.Word(word++);
    }
    return blocks;
}

RtcpSenderInfo RtcpParseSenderInfo(const RtcpPacket& packet)
{
    return {.ullNtpTimestamp = JoinWords(packet.Word(2), packet.Word(1)),
            .ulRtpTimestamp = packet.Word(3),
            .ulPacketCount = packet.Word(4),
            .ulOctetCount = packet.Word(5)};
}

void ProcessSenderReport(const RtcpPacket& packet, IRtcpProcessCallback& callback)
{
    ReportBlocks storage;
    const auto blocks = RtcpParseReportBlocks(packet, kRtcpSenderReportSize, storage);
    if (!blocks)
        return TraceInvalid("SR");
    callback.RtcpProcess_SR(packet.Word(0), RtcpParseSenderInfo(packet), *blocks);
}

void ProcessReceiverReport(const RtcpPacket& packet, IRtcpProcessCallback& callback)
{
    ReportBlocks storage;
    const auto blocks = RtcpParseReportBlocks(packet, kRtcpReceiverReportSize, storage);
    if (!blocks)
        return TraceInvalid("RR");
    callback.RtcpProcess_RR(packet.Word(0), *blocks);
}

// Each chunk is an SSRC, items up to a zero byte, and padding to the next word.
bool RtcpCheckSDES(const RtcpPacket& packet)
{
    const std::span<const uint8_t> body = packet.body;
    if (body.empty())
        return true;

    size_t offset = 0;
    for (uint32_t ulChunk = 0; ulChunk < packet.uCount; ++ulChunk) {
        offset += kRtpWordSize;
        while (offset + kSdesItemHeadSize <= body.size() && body[offset] != 0)
            offset += kSdesItemHeadSize + body[offset + 1];
        if (offset >= body.size() || body[offset] != 0)
            return false;
        offset = RoundUpToWords(offset + 1);
    }
    return true;
}

std::vector<uint32_t> RtcpParseByeSsrcs(const RtcpPacket& packet)
{
    std::vector<uint32_t> ssrcs;
    for (size_t i = 0; i < packet.uCount; ++i)
        ssrcs.push_back(packet.Word(i));
    return ssrcs;
}

void ProcessBye(const RtcpPacket& packet, IRtcpProcessCallback& callback)
{
    const size_t sourcesSize = packet.uCount * kRtpWordSize;
    if (packet.length < kRtpWordSize + sourcesSize)
        return TraceInvalid("BYE");
    const std::span<const uint8_t> reason = packet.body.subspan(sourcesSize); // its length, then its text
    if (!reason.empty() && reason.size() <= reason[0])
        return TraceInvalid("BYE");
    if (packet.uCount == 0)
        return Trace(kTraceWarning, "CRtcpParse::ProcessRTCP() received a useless RTCP BYE packet.");

    const std::vector<uint32_t> ssrcs = RtcpParseByeSsrcs(packet);
    if (reason.empty())
        return callback.RtcpProcess_BYE(ssrcs, nullptr);
    const std::span<const uint8_t> text = reason.subspan(1, reason[0]);
    callback.RtcpProcess_BYE(ssrcs, std::string(text.begin(), text.end()).c_str());
}

void ProcessApp(const RtcpPacket& packet, IRtcpProcessCallback& callback)
{
    if (packet.body.size() < kAppHeadSize)
        return TraceInvalid("APP");
    callback.RtcpProcess_APP(packet.Word(0), packet.uCount, packet.body.subspan<kRtpWordSize, kRtpWordSize>(),
                             packet.body.subspan(kAppHeadSize));
}

void ProcessFir(const RtcpPacket& packet, IRtcpProcessCallback& callback)
{
    if (packet.body.size() != kFirBodySize)
        return TraceInvalid("FIR");
    callback.RtcpProcess_FIR(packet.Word(0));
}

using EntriesOperation = decltype(&IRtcpProcessCallback::RtcpProcess_PSFB_SLI);

// The entries are copied because the datagram need not be aligned.
void DeliverEntries(const RtcpPacket& packet, const char* szKind, IRtcpProcessCallback& callback,
                    EntriesOperation pfnDeliver)
{
    const std::span<const uint8_t> bytes = packet.body.subspan(kFeedbackHeadSize);
    if (bytes.empty())
        return TraceInvalid(szKind);

    const size_t count = bytes.size() / kRtpWordSize;
    const std::unique_ptr<uint32_t[]> pEntries(new (std::nothrow) uint32_t[count]);
    if (!pEntries) {
        return Trace(kTraceError, "CRtcpParse::ProcessRTCP() out of memory! wantsize = %u.",
                     static_cast<uint32_t>(bytes.size()));
    }
    std::memcpy(pEntries.get(), bytes.data(), bytes.size());
    (callback.*pfnDeliver)(packet.Word(0), packet.Word(1), {pEntries.get(), count});
}

bool RtcpCheckFeedback(const RtcpPacket& packet)
{
    return packet.body.size() >= kFeedbackHeadSize;
}

void ProcessTransportFeedback(const RtcpPacket& packet, IRtcpProcessCallback& callback)
{
    if (!RtcpCheckFeedback(packet))
        return TraceInvalid("RTPFB");
    if (packet.uCount != kGenericNackFormat)
        return TraceUnknownFormat("RTPFB", packet.uCount);
    DeliverEntries(packet, "RTPFB GNACK", callback, &IRtcpProcessCallback::RtcpProcess_RTPFB_GNACK);
}

void ProcessPayloadFeedback(const RtcpPacket& packet, IRtcpProcessCallback& callback)
{
    if (!RtcpCheckFeedback(packet))
        return TraceInvalid("PSFB");
    switch (packet.uCount) {
    case kPliFormat: return callback.RtcpProcess_PSFB_PLI(packet.Word(0), packet.Word(1));
    case kSliFormat: return DeliverEntries(packet, "PSFB SLI", callback, &IRtcpProcessCallback::RtcpProcess_PSFB_SLI);
    case kRpsiFormat: return;
    default: return TraceUnknownFormat("PSFB", packet.uCount);
    }
}

} // namespace

void CRtcpParse::ProcessRTCP(std::span<const uint8_t> packet, IRtcpProcessCallback& callback)
{
    const std::optional<RtcpPacket> parsed = ParseHeader(packet);
    if (!parsed)
        return Trace(kTraceError, "CRtcpParse::ProcessRTCP() received a invalid RTCP packet.");

    switch (parsed->type) {
    case RtcpType::kFir: return ProcessFir(*parsed, callback);
    case RtcpType::kSenderReport: return ProcessSenderReport(*parsed, callback);
    case RtcpType::kReceiverReport: return ProcessReceiverReport(*parsed, callback);
    case RtcpType::kSourceDescription:
        if (!RtcpCheckSDES(*parsed))
            TraceInvalid("SDES");
        return;
    case RtcpType::kBye: return ProcessBye(*parsed, callback);
    case RtcpType::kApp: return ProcessApp(*parsed, callback);
    case RtcpType::kTransportFeedback: return ProcessTransportFeedback(*parsed, callback);
    case RtcpType::kPayloadFeedback: return ProcessPayloadFeedback(*parsed, callback);
    }
    Trace(kTraceError, "CRtcpParse::ProcessRTCP() unknown payload type,pt = %d.", packet[1]);
}

void RtcpProcessCompound(std::span<const uint8_t> datagram, IRtcpProcessCallback& callback)
{
    if (!datagram.data())
        return;

    do {
        size_t size = datagram.size();
        if (size >= kRtpWordSize)
            size = std::min<size_t>(size, GetDeclaredSize(datagram));
        CRtcpParse::ProcessRTCP(datagram.first(size), callback);
        datagram = datagram.subspan(size);
    } while (!datagram.empty());
}

} // namespace vantu
