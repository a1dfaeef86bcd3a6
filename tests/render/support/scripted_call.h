#pragma once

#include "render/support/hooks.h"
#include "render/support/scripted_direct3d.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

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
        CScriptedDirect3D::EnterDirect3D();
        if constexpr (std::is_void_v<Result>) {
            MethodHook<Method>::original(args...);
            CScriptedDirect3D::LeaveDirect3D();
        } else {
            const Result result = MethodHook<Method>::original(args...);
            CScriptedDirect3D::LeaveDirect3D();
            return result;
        }
    }
};

// Puts a method under the script's control.
template <auto Method, CallName Name, class I>
void Script(I* pObject)
{
    MethodHook<Method>::template Install<ScriptedBody<Method, Name>>(pObject);
}

// Releases of the objects of one kind, under the script as ReleaseName ("ReleaseTexture"): the object is released, and
// then a queued fault is raised, as by a driver that crashes on its way out; nothing leaks. Only releases that the
// engine makes are scripted: not those inside another release or a scripted call. Released, if given, hears of each.
template <class I, CallName ReleaseName, void (*Released)(I*, ULONG) = nullptr>
struct ScriptedRelease
{
    using Function = ULONG(STDMETHODCALLTYPE*)(I*);

    static inline Function original = nullptr;

    // For every object with the same table of virtual functions. Releases that Direct3D makes inside a call that the
    // script does not know are only left alone once that call is marked with ReleasesInside.
    static void Install(I* pObject)
    {
        constexpr size_t kReleaseSlot = 2; // After QueryInterface and AddRef.
        void** ppSlot = *reinterpret_cast<void***>(pObject) + kReleaseSlot;
        if (void* pPrevious = ReplacePointer(ppSlot, reinterpret_cast<void*>(&Run)))
            original = reinterpret_cast<Function>(pPrevious);
    }

    // No destructors here: the fault unwinds this frame.
    static ULONG STDMETHODCALLTYPE Run(I* pObject)
    {
        const bool bFault = CScriptedDirect3D::EnterDirect3D() && CScriptedDirect3D::FaultsAfter(ReleaseName.sz);
        const ULONG ulLeft = original(pObject);
        CScriptedDirect3D::LeaveDirect3D();
        if constexpr (Released != nullptr)
            Released(pObject, ulLeft);
        if (bFault)
            RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
        return ulLeft;
    }
};

// A call that the script leaves alone, but in which Direct3D releases objects of its own.
template <auto Method>
struct ReleasingInside
{
    template <class... Args>
    static auto Run(Args... args)
    {
        CScriptedDirect3D::EnterDirect3D();
        const auto result = MethodHook<Method>::original(args...);
        CScriptedDirect3D::LeaveDirect3D();
        return result;
    }
};

template <auto Method, class I>
void ReleasesInside(I* pObject)
{
    MethodHook<Method>::template Install<ReleasingInside<Method>>(pObject);
}

template <CallName ReleaseName, class I>
void ScriptRelease(I* pObject)
{
    ScriptedRelease<I, ReleaseName>::Install(pObject);
}

// A scripted call whose argument OutArg (counted after the object's own) receives an object, whose releases are then
// scripted too.
template <auto Method, CallName Name, CallName ReleaseName, size_t OutArg>
struct ScriptedCreation
{
    template <class I, class... Args>
    static auto Run(I* pObject, Args... args)
    {
        const auto hr = ScriptedBody<Method, Name>::Run(pObject, args...);
        auto* const ppObject = std::get<OutArg>(std::tie(args...));
        if (SUCCEEDED(hr) && ppObject && *ppObject)
            ScriptRelease<ReleaseName>(*ppObject);
        return hr;
    }
};

template <auto Method, CallName Name, CallName ReleaseName, size_t OutArg, class I>
void ScriptCreation(I* pObject)
{
    MethodHook<Method>::template Install<ScriptedCreation<Method, Name, ReleaseName, OutArg>>(pObject);
}

} // namespace vantu
