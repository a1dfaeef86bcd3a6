#pragma once

#include "ruxshare/ruxshare.h"

#include <atomic>
#include <new>
#include <utility>

namespace vantu::rux {

// The reference count of an object that the library hands out.
template <class... Interfaces>
class CObject : public Interfaces...
{
public:
    uint32_t add_ref() final { return ++m_ulReferences; }

    uint32_t release() final
    {
        const uint32_t ulLeft = --m_ulReferences;
        if (ulLeft == 0)
            delete this;
        return ulLeft;
    }

    ruxret queryinterface(uint32_t, void**) override { return rux_error; }

protected:
    virtual ~CObject() = default;

private:
    std::atomic<uint32_t> m_ulReferences = 1;
};

constexpr ruxret ResultOf(bool bSucceeded)
{
    return bSucceeded ? rux_ok : rux_error;
}

template <class T, class Interface, class... Args>
ruxret CreateObject(Interface** ppObject, Args&&... args)
{
    if (!ppObject)
        return rux_error;
    *ppObject = new (std::nothrow) T(std::forward<Args>(args)...);
    return ResultOf(*ppObject != nullptr);
}

} // namespace vantu::rux
