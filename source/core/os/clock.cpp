/*
 * Answers time queries from a substitute clock when one is set, else from the system.
 */
#include "core/os/clock.h"

#include <atomic>

namespace vantu {
namespace {

std::atomic<const IClock*> g_pSubstitute = nullptr;

} // namespace

uint32_t NowMs()
{
    // Read once, so that a concurrent SubstituteClock(nullptr) cannot come between the test and
    // the call.
    const IClock* pClock = g_pSubstitute;
    return pClock ? pClock->Milliseconds() : SystemNowMs();
}

uint64_t GetNtpTime()
{
    const IClock* pClock = g_pSubstitute;
    return pClock ? pClock->NtpTime() : FileTimeToNtp(SystemFileTime());
}

double PreciseNowMs()
{
    const IClock* pClock = g_pSubstitute;
    return pClock ? pClock->Milliseconds() : SystemPreciseNowMs();
}

void SubstituteClock(const IClock* pClock)
{
    // Only the pointer is kept, so the clock must outlive its use here.
    g_pSubstitute = pClock;
}

uint64_t FileTimeToNtp(uint64_t ullFileTime)
{
    constexpr uint64_t kTicksPerSecond = 10'000'000;
    constexpr uint64_t kSecondsFrom1601To1900 = 9'435'484'800;

    const uint64_t ullSeconds = ullFileTime / kTicksPerSecond - kSecondsFrom1601To1900;
    // Half a second, 5,000,000 ticks, gives 0x80000000. The shifted remainder stays below 2^56, so
    // it cannot overflow.
    const uint64_t ullFraction = ((ullFileTime % kTicksPerSecond) << 32) / kTicksPerSecond;
    return (ullSeconds << 32) | ullFraction;
}

} // namespace vantu
