#include "core/os/clock.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>

namespace vantu {

uint32_t SystemNowMs()
{
    return timeGetTime();
}

double SystemPreciseNowMs()
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER counter{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(std::max(frequency.QuadPart, 1LL));
}

uint64_t SystemFileTime()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

void SleepMs(uint32_t ulMs)
{
    Sleep(ulMs);
}

} // namespace vantu
