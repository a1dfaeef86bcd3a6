// What the capturer and the view have in common as users of ruxshare.dll.
#pragma once

#include "core/os/lock.h"
#include "core/trace.h"
#include "ruxshare/rux_ptr.h"

#include <type_traits>

namespace vantu {

// The iunknown part of a sink, which lives as long as the component that it is part of.
template <class Sink>
class CRuxSink : public Sink
{
public:
    uint32_t add_ref() final { return 1; }
    uint32_t release() final { return 1; }

    ruxret queryinterface(uint32_t id, void** ppObject) final
    {
        const bool bKnown = id == Sink::id || (std::is_same_v<Sink, rux_sharing_sink> && id == rux_sharing_sink::id2);
        if (!bKnown || !ppObject)
            return rux_error;
        *ppObject = static_cast<Sink*>(this);
        return rux_ok;
    }
};

// The virtual base through which the classes that make up one component share its lock and its name.
class CRuxClient
{
protected:
    ~CRuxClient() = default;

    virtual TraceSite Site(const char* szOperation) const = 0;

    // Serialises the calls into the library. The host's sinks are never called under it.
    CCriticalSection m_cs;
};

// Lets a library call fill a RuxPtr: pCapturer->get_mirror_server(RuxOut(pServer)).
template <class T>
class RuxOut
{
public:
    explicit RuxOut(RuxPtr<T>& pOwner) : m_pOwner(pOwner) {}
    ~RuxOut() { m_pOwner.reset(m_pObject); }

    operator T**() { return &m_pObject; }

private:
    RuxPtr<T>& m_pOwner;
    T* m_pObject = nullptr;
};

// Traces "<szCall> failed! ruxret = ..." unless the library succeeded.
[[nodiscard]] inline bool CheckRux(const TraceSite& site, const char* szCall, ruxret result)
{
    if (result != rux_ok)
        site.Error("%s failed! ruxret = %d.", szCall, result);
    return result == rux_ok;
}

// Traces "NULL == <szName>." for a missing object.
[[nodiscard]] inline bool CheckPresent(const TraceSite& site, const char* szName, const void* pObject)
{
    if (!pObject)
        site.Error("NULL == %s.", szName);
    return pObject != nullptr;
}

[[nodiscard]] constexpr KvResult OkOrFailed(bool bSucceeded)
{
    return bSucceeded ? kOk : kFailed;
}

// For an operation that must be given a record, or a place for its answer.
[[nodiscard]] inline KvResult RefuseEmpty(const TraceSite& site, const char* szName)
{
    site.Error("invalid argument. %s is empty.", szName);
    return kInvalidArgument;
}

template <class T>
void StoreIfWanted(T* pPlace, std::type_identity_t<T> value)
{
    if (pPlace)
        *pPlace = value;
}

} // namespace vantu
