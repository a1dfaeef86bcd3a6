#pragma once

#include <cstdint>

namespace vantu {

// ntp x 1000 / 2^32, with 1000/1024 written as 1 - 1/64 - 1/128.
constexpr uint64_t NtpToMs(uint64_t ullNtp)
{
    return (ullNtp >> 22) - (ullNtp >> 28) - (ullNtp >> 29);
}

// An NTP time, and the reading of some millisecond clock at that instant.
struct NtpReference
{
    uint64_t ullNtp;
    uint32_t ulMs;

    // The NTP time at another reading, which counts as earlier or later by the nearer way round unless bForwardOnly.
    // 0 when that would lie before 1900.
    constexpr uint64_t NtpAt(uint32_t ulOtherMs, bool bForwardOnly) const
    {
        const uint32_t ulAhead = ulOtherMs - ulMs;
        if (bForwardOnly || static_cast<int32_t>(ulAhead) >= 0)
            return ullNtp + MsToNtp(ulAhead);
        const uint64_t ullBehind = MsToNtp(ulMs - ulOtherMs);
        return ullBehind > ullNtp ? 0 : ullNtp - ullBehind;
    }

    static constexpr uint64_t MsToNtp(uint32_t ulDuration) { return (uint64_t{ulDuration} << 32) / 1000; }
};

// The clock rate of every video and sharing stream.
constexpr uint32_t kVideoClockRate = 90000;

} // namespace vantu
