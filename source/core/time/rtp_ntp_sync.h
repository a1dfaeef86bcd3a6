#pragma once

#include "core/time/ntp.h"

#include <optional>

namespace vantu {

// A receiver's view of time: maps the sender's RTP time stamps (by its reports) and the local clock (by the host's
// audio reference) to NTP milliseconds.
class CRtpNtpSync
{
public:
    // Forgets both references and the settings.
    void Reset() { *this = {}; }
    // In Hz, a multiple of 1000.
    void SetClockRate(uint32_t ulRate) { m_ulTicksPerMs = ulRate / 1000; }
    // Local times never count as earlier than the local reference.
    void SetLocalForwardOnly(bool bForwardOnly) { m_bLocalForwardOnly = bForwardOnly; }

    void SetSenderReport(uint64_t ullNtp, uint32_t ulRtp) { m_report = SenderReport{ullNtp, ulRtp}; }
    void ForgetSenderReport() { m_report.reset(); }
    void SetLocalReference(uint64_t ullNtp, uint32_t ulLocalMs) { m_local = NtpReference{ullNtp, ulLocalMs}; }

    // Each is false without its reference.
    [[nodiscard]] bool RtpToNtpMs(uint32_t ulRtp, uint64_t* pullMs) const;
    [[nodiscard]] bool LocalToNtpMs(uint32_t ulLocalMs, uint64_t* pullMs) const;

private:
    struct SenderReport
    {
        uint64_t ullNtp;
        uint32_t ulRtp;
    };

    std::optional<SenderReport> m_report;
    std::optional<NtpReference> m_local;
    uint32_t m_ulTicksPerMs = 1;
    bool m_bLocalForwardOnly = false;
};

} // namespace vantu
