#include "support/hang.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vantu::hang {
namespace {

// scripts/wine names a file for us to create when we hang; it then takes the stacks of our threads, which only a
// debugger outside can read, and ends the program.
void LetTheRunnerLook(const char* pszWhat)
{
    constexpr auto kLookingTime = std::chrono::seconds(120);
    const char* szMark = std::getenv("VANTU_HANG_MARK");
    if (!szMark)
        return;
    if (std::FILE* pMark = std::fopen(szMark, "w")) {
        std::fputs(pszWhat, pMark);
        std::fclose(pMark);
        std::this_thread::sleep_for(kLookingTime);
    }
}

} // namespace

void EndHungProgram(const char* pszWhat, std::chrono::seconds limit)
{
    std::fprintf(stderr, "\n[watchdog] %s has run for over %lld s: ending the program\n", pszWhat,
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::fflush(stdout);
    LetTheRunnerLook(pszWhat);
#ifdef _WIN32
    // ExitProcess would wait for the loader lock, which a hung thread may hold.
    TerminateProcess(GetCurrentProcess(), kExitCode);
#endif
    _exit(kExitCode);
}

} // namespace vantu::hang
