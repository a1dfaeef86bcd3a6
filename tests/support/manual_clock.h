#pragma once

#include "core/os/clock.h"
#include "core/time/ntp.h"

#include <atomic>

namespace vantu {

// Stands behind NowMs and GetNtpTime of the engine that is linked into the test, for as long as it lives.
class CManualClock final : public IClock
{
public:
    explicit CManualClock(uint32_t ulStartMs = 1'000'000) : m_start{kStartNtp, ulStartMs}, m_ulNow(ulStartMs)
    {
        SubstituteClock(this);
    }
    ~CManualClock() { SubstituteClock(nullptr); }

    void Advance(uint32_t ulMs) { m_ulNow += ulMs; }
    // From then on it also moves as the system's clock does, for a test of what takes real time.
    void RunInRealTime()
    {
        m_ulRunFromMs = SystemNowMs();
        m_bRunning = true;
    }

    uint32_t Milliseconds() const override { return m_ulNow + (m_bRunning ? SystemNowMs() - m_ulRunFromMs : 0); }
    uint64_t NtpTime() const override { return m_start.NtpAt(Milliseconds(), true); }

private:
    static constexpr uint64_t kStartNtp = uint64_t{3'900'000'000} << 32; // August 2023.

    const NtpReference m_start;
    std::atomic<uint32_t> m_ulNow;
    std::atomic<uint32_t> m_ulRunFromMs = 0;
    std::atomic<bool> m_bRunning = false; // set after m_ulRunFromMs
};

} // namespace vantu
