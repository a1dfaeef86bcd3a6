#pragma once

#include "core/os/lock.h"
#include "vantu/video_frame.h"

#include <optional>

namespace vantu {

// What a channel tells its host about the stream. For any thread; readers skip null outputs.
class CChannelStatistics
{
public:
    void AddBytes(size_t bytes);
    // A frame that was due at ulFrameTimeMs has just been delivered or parsed.
    void AddFrame(VideoSize shownSize, uint32_t ulFrameTimeMs, uint32_t ulBuffered);

    [[nodiscard]] KvResult GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs) const;
    // Reading the largest gap starts its measurement afresh.
    [[nodiscard]] KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes,
                                         uint32_t* pulFrames, uint32_t* pulMaxGapMs, uint32_t* pulBuffered);

private:
    CCriticalSection m_cs;
    uint64_t m_ullBytes VANTU_GUARDED_BY(m_cs) = 0;
    uint32_t m_ulFrames VANTU_GUARDED_BY(m_cs) = 0;
    VideoSize m_size VANTU_GUARDED_BY(m_cs){};
    uint32_t m_ulBuffered VANTU_GUARDED_BY(m_cs) = 0;
    std::optional<uint32_t> m_lastFrameMs VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulMaxGapMs VANTU_GUARDED_BY(m_cs) = 0;
    std::optional<uint32_t> m_gapStartMs VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
