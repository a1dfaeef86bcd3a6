#pragma once

#include "core/random.h"

#include <atomic>

namespace vantu {

// Makes every sequence number and FEC counter of the linked engine start some 100 steps before it wraps, for as long
// as it lives. Each draw is a little further on, so that no two counters run in step.
class CCountersNearWrap final
{
public:
    CCountersNearWrap() { SubstituteRandom(&Next); }
    ~CCountersNearWrap() { SubstituteRandom(nullptr); }

    CCountersNearWrap(const CCountersNearWrap&) = delete;
    CCountersNearWrap& operator=(const CCountersNearWrap&) = delete;

private:
    static constexpr int kFirst = 0xFF80;
    static constexpr int kSpread = 32;

    static int Next()
    {
        static std::atomic<int> draws = 0;
        return kFirst + draws++ % kSpread;
    }
};

} // namespace vantu
