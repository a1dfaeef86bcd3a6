// One RTP packet, through the parser, the extension reader and both trace dumps.
#include "fuzz/discarding_trace.h"
#include "transport/rtp/rtp_header_extension.h"
#include "transport/rtp/rtp_info_log.h"

#include <cstdlib>

using namespace vantu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    const CDiscardingTrace trace;
    const std::span bytes(pData, size);
    CRtpInfoLog log;
    log.DumpVideoPacket(bytes);
    log.DumpSharePacket(bytes);

    // Whatever was read must come back unchanged from being written again.
    const std::optional<RtpPacket> packet = RtpParsePacket(bytes);
    const RtpElements elements = RtpHdrExt_Parse(packet ? packet->extension : bytes);
    std::array<uint8_t, kRtpMaxExtensionSize> block;
    const uint32_t ulSize = RtpHdrExt_Build(elements, block);
    if (ulSize == 0 || RtpHdrExt_Parse({block.data(), ulSize}) != elements)
        std::abort();
    return 0;
}
