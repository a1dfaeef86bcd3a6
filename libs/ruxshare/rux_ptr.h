#pragma once

#include "ruxshare/ruxshare.h"

#include <memory>

namespace vantu {

struct RuxReleaser
{
    void operator()(iunknown* pObject) const { pObject->release(); }
};

// Owns one reference on an object of the library.
template <class T>
using RuxPtr = std::unique_ptr<T, RuxReleaser>;

// The object's interface T, or null.
template <class T>
RuxPtr<T> RuxQuery(iunknown& object, ruxret* pResult = nullptr)
{
    void* pInterface = nullptr;
    const ruxret result = object.queryinterface(T::id, &pInterface);
    if (pResult)
        *pResult = result;
    return RuxPtr<T>(static_cast<T*>(pInterface));
}

} // namespace vantu
