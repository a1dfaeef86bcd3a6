#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "transport/packet_list.h"

namespace vantu {

// Cuts cursor messages into cursor packets, numbered on from a random start.
class CASCursorPacker
{
public:
    CASCursorPacker();

    // In sending order; none, traced, on failure.
    PacketList Pack(std::span<const uint8_t> message, uint32_t ulTimestamp, CSimpleBufferPool& pool);

    void DumpToLog(const char* szTag) const;

private:
    uint16_t m_usNextSequence;
};

} // namespace vantu
