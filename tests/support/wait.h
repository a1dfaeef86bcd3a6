#pragma once

#include "core/os/clock.h"

namespace vantu {

// How long a test waits for what must happen. Only a failing test waits it out, so it suits the slowest machine.
constexpr uint32_t kPatienceMs = 60000;

// Waits for a state that nothing signals. Prefer an event where there is one.
template <class Condition>
[[nodiscard]] bool Eventually(Condition condition)
{
    const uint32_t ulStart = SystemNowMs();
    while (!condition()) {
        if (SystemNowMs() - ulStart > kPatienceMs)
            return false;
        SleepMs(1);
    }
    return true;
}

} // namespace vantu
