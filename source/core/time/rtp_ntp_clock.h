#pragma once

#include "core/time/ntp.h"

#include <optional>

namespace vantu {

// A sender's view of time: relates the local millisecond clock to its RTP time stamps and to the host's NTP time.
class CRtpNtpClock
{
public:
    // Forgets both references and the settings.
    void Reset() { *this = {}; }
    // In Hz, a multiple of 1000.
    void SetClockRate(uint32_t ulRate) { m_ulTicksPerMs = ulRate / 1000; }

    // Each carries the other reference forward to ulNowMs.
    void SetNtpTime(uint64_t ullNtp, uint32_t ulNowMs);
    void SetRtpTime(uint32_t ulRtp, uint32_t ulNowMs);

    bool IsValid() const { return m_ntp && m_rtp; }
    // False until both references are set.
    [[nodiscard]] bool GetTimestamps(uint32_t ulLocalMs, uint32_t* pulRtp, uint64_t* pullNtp) const;

private:
    struct RtpReference
    {
        uint32_t ulRtp;
        uint32_t ulMs;
    };

    uint32_t RtpAt(uint32_t ulLocalMs) const { return m_rtp->ulRtp + (ulLocalMs - m_rtp->ulMs) * m_ulTicksPerMs; }

    std::optional<NtpReference> m_ntp;
    std::optional<RtpReference> m_rtp;
    uint32_t m_ulTicksPerMs = 1;
};

} // namespace vantu
