#pragma once

#include "vantu/base.h"

#include <cstdio>
#include <cstdlib>

// An example can afford to give up at the first failure. The engine's traces have said why.
#define CHECK(call) CheckResult((call), #call)

inline void CheckResult(vantu::KvResult result, const char* szCall)
{
    if (vantu::Succeeded(result))
        return;
    std::fprintf(stderr, "error: %s gave 0x%08X\n", szCall, static_cast<unsigned>(result));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}
