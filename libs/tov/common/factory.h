// The bodies of the Create... and Destroy... entry points.
#pragma once

#include "tov/tov.h"

#include <new>

namespace vantu::codec {

template <class Class, class Interface, class... Arguments>
tovResult CreateObject(Interface** ppObject, Arguments... arguments)
{
    if (!ppObject)
        return Code_InvalidArgument;
    *ppObject = new (std::nothrow) Class(arguments...);
    // After a failed allocation *ppObject is null, not a stale pointer.
    return *ppObject ? Code_Ok : Code_OutOfMemory;
}

template <class Class, class Interface>
tovResult DestroyObject(Interface* pObject)
{
    if (!pObject)
        return Code_InvalidArgument;
    // The delete goes through Class, so Class must be the type that CreateObject built, or the
    // wrong destructor runs.
    delete static_cast<Class*>(pObject);
    return Code_Ok;
}

} // namespace vantu::codec
