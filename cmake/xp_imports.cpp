// Linked into every 32-bit DLL. MinGW's thread library imports GetTickCount64, which Windows XP lacks; defining the
// import's address here keeps it out of the import table.

#include <windows.h>

namespace {

// The library only takes differences of this count, for its timeouts.
ULONGLONG WINAPI MillisecondCount()
{
    constexpr ULONGLONG kMsPerSecond = 1000;
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return count.QuadPart / frequency.QuadPart * kMsPerSecond +
           count.QuadPart % frequency.QuadPart * kMsPerSecond / frequency.QuadPart;
}

} // namespace

decltype(&MillisecondCount) g_pfnGetTickCount64 asm("__imp__GetTickCount64@0") = MillisecondCount;
