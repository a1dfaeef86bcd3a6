#pragma once

#include "vantu/sharing_data.h"

#include <atomic>

namespace vantu {

// Lets one output at a time own an input.
class CInputGuard
{
public:
    virtual ~CInputGuard() = default;

    [[nodiscard]] KvResult Lock()
    {
        if (m_bOwned.exchange(true))
            return kInputOwned;
        OnLock();
        return kOk;
    }

    [[nodiscard]] KvResult Unlock()
    {
        OnUnlock();
        m_bOwned = false;
        return kOk;
    }

protected:
    // A producer has connected, or is leaving. Both run under that producer's output lock.
    virtual void OnLock() {}
    virtual void OnUnlock() {}

private:
    std::atomic<bool> m_bOwned = false;
};

// Lock and Unlock are final, so that an interface with operations of the same names cannot take them over unnoticed:
// implement such an interface in a base class of its own.
template <class IGuard>
class CInputGuardPort : public IGuard, protected CInputGuard
{
public:
    KvResult Lock() final { return CInputGuard::Lock(); }
    KvResult Unlock() final { return CInputGuard::Unlock(); }
};

// For the list of a CComponent.
using CVideoInputGuard = CInputGuardPort<IVideoInputGuard>;
using CASInputGuard = CInputGuardPort<IASInputGuard>;

} // namespace vantu
