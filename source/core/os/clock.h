#pragma once

#include <cstdint>

namespace vantu {

// The engine's millisecond clock (timeGetTime), for every period and time stamp. It wraps: compare by differences.
uint32_t NowMs();

// The time of day as NTP: seconds since 1900 in the high word, their fraction in the low word.
uint64_t GetNtpTime();

// A fine clock (the performance counter) for measuring short work.
double PreciseNowMs();

// What tests put behind the three functions above. Waits and timers still take real time.
class IClock
{
public:
    virtual uint32_t Milliseconds() const = 0;
    virtual uint64_t NtpTime() const = 0;
};

// Null goes back to the system's clocks.
void SubstituteClock(const IClock* pClock);

// The system's own clocks.
uint32_t SystemNowMs();
double SystemPreciseNowMs();
uint64_t SystemFileTime(); // In 100 ns since 1601.

uint64_t FileTimeToNtp(uint64_t ullFileTime);

void SleepMs(uint32_t ulMs);

} // namespace vantu
