#pragma once

#include "core/ref_ptr.h"

#include <unknwn.h>

#include <source_location>

namespace vantu {

// Release under the fault guard: the new count, or 0 with *pulException set to 1.
uint32_t SafeRelease(IUnknown* pObject, uint32_t* pulException);

// SafeRelease, with a fault traced on behalf of szOperation ("Class::Operation").
void ReleaseOrTrace(IUnknown* pObject, const char* szOperation,
                    std::source_location where = std::source_location::current());

struct GuardedRelease
{
    static void Release(IUnknown* pObject) { ReleaseOrTrace(pObject, "ComPtr::Reset"); }
};

// Owns one reference on a COM object of the platform, and survives a driver that faults in Release.
template <class T>
using ComPtr = RefPtr<T, GuardedRelease>;

// Empties the pointer, naming the caller should the release fault.
template <class T>
void ReleaseCom(ComPtr<T>& pObject, const char* szOperation,
                std::source_location where = std::source_location::current())
{
    if (pObject)
        ReleaseOrTrace(pObject.Detach(), szOperation, where);
}

// The interface I of a COM object (a plain pointer or a ComPtr), or null.
template <class I, class Source>
ComPtr<I> ComQuery(const Source& pSource, REFIID iid = __uuidof(I))
{
    ComPtr<I> pOut;
    if (pSource)
        pSource->QueryInterface(iid, pOut.PutVoid());
    return pOut;
}

// An HRESULT or DWORD for a message that prints it with "%x": both are `long`, which that does not take.
constexpr uint32_t TraceCode(long long code)
{
    return static_cast<uint32_t>(code);
}

} // namespace vantu
