#pragma once

#include "core/ref_ptr.h"
#include "core/simple_buffer.h"

#include <vector>

namespace vantu {

// Pooled buffers, each holding one RTP packet.
using PacketList = std::vector<RefPtr<CSimpleBuffer>>;

} // namespace vantu
