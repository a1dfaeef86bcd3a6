#pragma once

#include "core/memory/aligned_mem.h"
#include "core/trace.h"
#include "vantu/video_frame.h"
#include "video/video_process.h"

#include <span>

namespace vantu {

// Turns whatever a camera delivers into the I420 that the host's data callback promises. For one thread.
class CCameraConverter
{
public:
    // i420 is the picture itself when that is I420, and otherwise lasts until the next call. Failures are traced.
    [[nodiscard]] KvResult ToI420(const TraceSite& site, const VideoFormat& format, std::span<const uint8_t> picture,
                                  std::span<const uint8_t>& i420);

private:
    CVideoProcess m_process;
    CHeapMem m_buffer;
};

} // namespace vantu
