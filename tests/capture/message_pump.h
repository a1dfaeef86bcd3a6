#pragma once

#include <windows.h>

namespace vantu {

inline void PumpMessages()
{
    for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageW(&message);
}

} // namespace vantu
