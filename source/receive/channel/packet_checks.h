// What every channel does with the bytes that the host hands it. Each refusal is traced for the given operation.
#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "core/trace.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu {

[[nodiscard]] bool CheckPacketPresent(const TraceSite& site, const uint8_t* pData, uint32_t ulLen);

// Present, and no larger than ulLimit, by default a packet buffer's size. szLimit names that size in the trace.
[[nodiscard]] bool CheckPacketFits(const TraceSite& site, const uint8_t* pData, uint32_t ulLen, const char* szLimit,
                                   uint32_t ulLimit = kRtpPacketBufferSize);

// A valid RTP packet of that source, or nothing.
std::optional<RtpPacket> CheckRtpHeader(const TraceSite& site, std::span<const uint8_t> bytes, uint32_t ulSSRC);

// A copy in a packet buffer of the session's pool; null when out of memory.
BufferPtr CopyPacket(const TraceSite& site, std::span<const uint8_t> bytes, CSimpleBufferPool& pool);

} // namespace vantu
