#pragma once

#include "core/memory/simple_buffer_pool.h"

#include <vector>

namespace vantu {

// Pooled buffers, each holding one RTP packet.
using PacketList = std::vector<BufferPtr>;

} // namespace vantu
