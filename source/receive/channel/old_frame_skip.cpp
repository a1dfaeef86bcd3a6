#include "receive/channel/old_frame_skip.h"

#include "core/os/clock.h"

#include <climits>

namespace vantu {

void COldFrameSkip::Set(uint32_t ulThreshold, uint32_t ulWindowMs)
{
    const CAutoLock lock(m_cs);
    m_window = Window{ulThreshold, NowMs(), ulWindowMs};
}

// The clock is read under the lock: a time taken before Set would end the new window at once.
// A picture is old when the threshold is ahead of it by less than INT32_MAX, as the depacketisers judge packets.
bool COldFrameSkip::Skips(uint32_t ulRtpTimestamp)
{
    const CAutoLock lock(m_cs);
    if (m_window && NowMs() - m_window->ulStartMs > m_window->ulLengthMs)
        m_window.reset();
    if (!m_window)
        return false;
    const uint32_t ulBehind = m_window->ulThreshold - ulRtpTimestamp;
    if (ulBehind == 0 || ulBehind >= INT32_MAX)
        return false;

    TraceObj(kTraceWarning, m_channel.pObject, "%s:video skip private/active old frame, cur= %u, threshold=%u",
             m_channel.szClass, ulRtpTimestamp, m_window->ulThreshold);
    return true;
}

} // namespace vantu
