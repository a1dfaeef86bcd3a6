/*
 * Builds the system clocks on clock_gettime: monotonic time for periods, which setting the date
 * does not move, and real time for the time of day.
 */
#include "core/os/clock.h"

#include <ctime>

namespace vantu {
namespace {

constexpr uint64_t kNsPerMs = 1'000'000;
constexpr uint64_t kNsPerSecond = 1000 * kNsPerMs;

uint64_t Nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * kNsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

uint32_t SystemNowMs()
{
    // The cast drops the high bits, so the value wraps after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(Nanoseconds(CLOCK_MONOTONIC) / kNsPerMs);
}

double SystemPreciseNowMs()
{
    return static_cast<double>(Nanoseconds(CLOCK_MONOTONIC)) / kNsPerMs;
}

uint64_t SystemFileTime()
{
    constexpr uint64_t kNsPerTick = 100;
    constexpr uint64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;
    return Nanoseconds(CLOCK_REALTIME) / kNsPerTick + kTicksFrom1601To1970;
}

void SleepMs(uint32_t ulMs)
{
    // 2500 ms becomes 2 s and 500,000,000 ns; tv_nsec must stay below one second.
    const timespec duration{ulMs / 1000, static_cast<long>(ulMs % 1000 * kNsPerMs)};
    nanosleep(&duration, nullptr);
}

} // namespace vantu
