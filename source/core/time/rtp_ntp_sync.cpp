#include "core/time/rtp_ntp_sync.h"

namespace vantu {

bool CRtpNtpSync::RtpToNtpMs(uint32_t ulRtp, uint64_t* pullMs) const
{
    if (!m_report)
        return false;

    const NtpReference reference{m_report->ullNtp, m_report->ulRtp / m_ulTicksPerMs};
    const auto nTicks = static_cast<int32_t>(ulRtp - m_report->ulRtp);
    const bool bStraddlesWrap = (nTicks < 0) != (ulRtp < m_report->ulRtp);
    const uint32_t ulMs = bStraddlesWrap
                              ? reference.ulMs + static_cast<uint32_t>(nTicks / static_cast<int32_t>(m_ulTicksPerMs))
                              : ulRtp / m_ulTicksPerMs;
    *pullMs = NtpToMs(reference.NtpAt(ulMs, false));
    return true;
}

bool CRtpNtpSync::LocalToNtpMs(uint32_t ulLocalMs, uint64_t* pullMs) const
{
    if (!m_local)
        return false;
    *pullMs = NtpToMs(m_local->NtpAt(ulLocalMs, m_bLocalForwardOnly));
    return true;
}

} // namespace vantu
