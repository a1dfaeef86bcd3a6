#pragma once

#include "render/support/hooks.h"
#include "render/support/scripted_direct3d.h"

#include <algorithm>

namespace vantu {

// A string literal as a template argument.
template <size_t N>
struct CallName
{
    constexpr CallName(const char (&szText)[N]) { std::copy_n(szText, N, sz); }

    char sz[N];
};

template <auto Method, CallName Name>
struct ScriptedBody
{
    template <class... Args>
    static auto Run(Args... args)
    {
        using Result = decltype(MethodHook<Method>::original(args...));
        if (const auto answer = CScriptedDirect3D::Intercept(Name.sz))
            return static_cast<Result>(*answer);
        return MethodHook<Method>::original(args...);
    }
};

// Puts a method under the script's control.
template <auto Method, CallName Name, class I>
void Script(I* pObject)
{
    MethodHook<Method>::template Install<ScriptedBody<Method, Name>>(pObject);
}

} // namespace vantu
