/*
 * Collects a channel's byte, frame and gap figures under one lock, so that a reader gets values
 * that belong together. Writers add to them as data arrives, and readers copy out what they ask
 * for. Only the largest gap is used up by being read.
 */
#include "receive/channel/channel_statistics.h"

#include "core/os/clock.h"

#include <algorithm>
#include <utility>

namespace vantu {

namespace {

template <class T>
void WriteIfWanted(T* pOut, T value)
{
    if (pOut)
        *pOut = value;
}

} // namespace

void CChannelStatistics::AddBytes(size_t bytes)
{
    const CAutoLock lock(m_cs);
    m_ullBytes += bytes;
}

void CChannelStatistics::AddFrame(VideoSize shownSize, uint32_t ulFrameTimeMs, uint32_t ulBuffered)
{
    const CAutoLock lock(m_cs);
    ++m_ulFrames;
    m_size = shownSize;
    m_ulBuffered = ulBuffered;
    m_lastFrameMs = ulFrameTimeMs;

    const uint32_t ulNow = NowMs();
    // The first frame, or the first after a gap was read, has no start to measure from and only
    // sets one. Frames at 1000, 1040 and 1140 ms give gaps of 40 and 100, so 100 stays.
    if (m_gapStartMs)
        m_ulMaxGapMs = std::max(m_ulMaxGapMs, ulNow - *m_gapStartMs);
    m_gapStartMs = ulNow;
}

KvResult CChannelStatistics::GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs) const
{
    const CAutoLock lock(m_cs);
    // The clock is given even before the first frame, when the last time is left unwritten.
    WriteIfWanted(pulNowMs, NowMs());
    if (!m_lastFrameMs)
        return kNothingDone;
    WriteIfWanted(pulLastMs, *m_lastFrameMs);
    return kOk;
}

KvResult CChannelStatistics::GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes,
                                           uint32_t* pulFrames, uint32_t* pulMaxGapMs, uint32_t* pulBuffered)
{
    const CAutoLock lock(m_cs);
    WriteIfWanted(pulWidth, m_size.ulWidth);
    WriteIfWanted(pulHeight, m_size.ulHeight);
    WriteIfWanted(pullBytes, m_ullBytes);
    WriteIfWanted(pulFrames, m_ulFrames);
    WriteIfWanted(pulBuffered, m_ulBuffered);
    if (pulMaxGapMs) {
        *pulMaxGapMs = std::exchange(m_ulMaxGapMs, 0);
        m_gapStartMs.reset();
    }
    return kOk;
}

} // namespace vantu
