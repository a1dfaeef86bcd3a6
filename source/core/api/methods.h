#pragma once

#include <span>

namespace vantu {

struct Method
{
    const char* szName;
    void* pfnFunction;
};

// The functions that GetMethod hands out.
std::span<const Method> Methods();

} // namespace vantu
