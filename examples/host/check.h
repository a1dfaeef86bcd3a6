#pragma once

#include "vantu/base.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// An example can afford to give up at the first failure. The engine's traces have said why.
#define CHECK(call) CheckResult((call), #call)

[[noreturn]] inline void GiveUp(const char* szFormat, ...)
{
    va_list arguments;
    va_start(arguments, szFormat);
    std::fputs("error: ", stderr);
    std::vfprintf(stderr, szFormat, arguments);
    std::fputs("\n", stderr);
    va_end(arguments);
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

inline void CheckResult(vantu::KvResult result, const char* szCall)
{
    if (vantu::Failed(result))
        GiveUp("%s gave 0x%08X", szCall, static_cast<unsigned>(result));
}
