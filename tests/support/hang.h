#pragma once

#include <chrono>

// How a test or benchmark program that has run far too long ends: it says what hung, lets scripts/wine print the
// stacks of its threads, and exits with 124, as timeout(1) does.
namespace vantu::hang {

constexpr int kExitCode = 124;

// Called on the watching thread, while the others may hold any lock, the loader's included.
[[noreturn]] void EndHungProgram(const char* pszWhat, std::chrono::seconds limit);

} // namespace vantu::hang
