#include "core/time/rtp_ntp_clock.h"

namespace vantu {

namespace {

// A time may lie behind the references: a frame's time may be read before the host sets the NTP time.
constexpr bool kForwardOnly = false;

} // namespace

void CRtpNtpClock::SetNtpTime(uint64_t ullNtp, uint32_t ulNowMs)
{
    m_ntp = NtpReference{ullNtp, ulNowMs};
    if (m_rtp)
        m_rtp = RtpReference{RtpAt(ulNowMs), ulNowMs};
}

void CRtpNtpClock::SetRtpTime(uint32_t ulRtp, uint32_t ulNowMs)
{
    m_rtp = RtpReference{ulRtp, ulNowMs};
    if (m_ntp)
        m_ntp = NtpReference{m_ntp->NtpAt(ulNowMs, kForwardOnly), ulNowMs};
}

bool CRtpNtpClock::GetTimestamps(uint32_t ulLocalMs, uint32_t* pulRtp, uint64_t* pullNtp) const
{
    if (!IsValid())
        return false;
    *pulRtp = RtpAt(ulLocalMs);
    *pullNtp = m_ntp->NtpAt(ulLocalMs, kForwardOnly);
    return true;
}

} // namespace vantu
