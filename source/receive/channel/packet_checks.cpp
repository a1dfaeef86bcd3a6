/*
 * Checks the host's bytes in stages, presence, then size, then RTP header, and copies them into a
 * pool buffer. The functions keep no state, but their order counts, as CopyPacket relies on an
 * earlier size check.
 */
#include "receive/channel/packet_checks.h"

#include <algorithm>

namespace vantu {

bool CheckPacketPresent(const TraceSite& site, const uint8_t* pData, uint32_t ulLen)
{
    if (!pData)
        site.Error("NULL == pData.");
    else if (ulLen == 0)
        site.Error("0 == ulLen.");
    return pData && ulLen != 0;
}

bool CheckPacketFits(const TraceSite& site, const uint8_t* pData, uint32_t ulLen, const char* szLimit, uint32_t ulLimit)
{
    // Null and empty data are traced there, so a refusal is traced once. Below, a length equal to
    // the limit still passes.
    if (!CheckPacketPresent(site, pData, ulLen))
        return false;
    if (ulLen > ulLimit)
        site.Error("%s < ulLen. ulLen = %d", szLimit, ulLen);
    return ulLen <= ulLimit;
}

std::optional<RtpPacket> CheckRtpHeader(const TraceSite& site, std::span<const uint8_t> bytes, uint32_t ulSSRC)
{
    const std::optional<RtpPacket> packet = RtpParsePacket(bytes);
    if (!packet) {
        // No return is needed here, since the packet is already empty. A packet of another source
        // does hold a value and must be refused explicitly.
        site.Error("invalid rtp data.");
    } else if (packet->ssrc != ulSSRC) {
        site.Warning("ssrc unmatched.this channel's ssrc = %d,received packet's ssrc = %d.", ulSSRC, packet->ssrc);
        return std::nullopt;
    }
    return packet;
}

BufferPtr CopyPacket(const TraceSite& site, std::span<const uint8_t> bytes, CSimpleBufferPool& pool)
{
    BufferPtr pBuffer = pool.Alloc(kRtpPacketBufferSize);
    if (!pBuffer) {
        site.Error("SharedBufferPool().GetBuffer failed! size = %d", kRtpPacketBufferSize);
        return nullptr;
    }
    std::copy(bytes.begin(), bytes.end(), pBuffer->Data());
    // Every caller has checked the size against the buffer.
    (void)pBuffer->SetDataLength(static_cast<uint32_t>(bytes.size()));
    return pBuffer;
}

} // namespace vantu
