// A unit stands behind a handle: it builds the components that the handle needs, connects them, and carries their
// callbacks to the host's sink. Components borrow its callbacks, so its Uninit lets go of them all while it is still
// whole.
#pragma once

#include "core/os/lock.h"
#include "veneer/shared_data.h"
#include "veneer/steps.h"

namespace vantu {

// The way to the host's sink, with the cookie that tells the host who is speaking.
template <class Sink, class Cookie>
struct SinkRoute
{
    Sink& sink;
    Cookie cookie;

    template <class Operation, class... Args>
    [[nodiscard]] KvResult Raise(Operation operation, Args... args) const
    {
        return (sink.*operation)(cookie, args...);
    }
};

// Main is the component that the handle's operations go to.
template <class SharedDataType, class Main>
class CUnit
{
public:
    using SharedData = SharedDataType;
    using Component = Main;

    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;

    Component* GetComponent() const { return m_p.Get(); }
    void Uninit() { m_p.Reset(); }

protected:
    CUnit(SharedData& shared, const char* szClass) : m_shared(shared), m_pContent(shared.m_pContent), m_szClass(szClass)
    {}
    ~CUnit() = default;

    TraceSite Site(const char* szOperation) const { return {this, m_szClass, szOperation}; }

    // False, with a warning, when an optional element is already as wanted.
    template <class Element>
    bool NeedsSwitching(const char* szOperation, const RefPtr<Element>& pElement, bool bEnable) const
        VANTU_REQUIRES(m_csSwitch)
    {
        const bool bDiffers = bEnable != static_cast<bool>(pElement);
        if (!bDiffers)
            Site(szOperation).Warning(bEnable ? "already enabled." : "already disabled.");
        return bDiffers;
    }

    SharedData& m_shared;
    GContent* const m_pContent;
    RefPtr<Component> m_p;
    // Guards the optional elements, so that a host that slips and switches one from two threads at once has its
    // switches served in turn instead of freeing an element under each other. A switch holds it while it creates,
    // connects and lets go of the element; no callback takes it, so a sink may switch too.
    CCriticalSection m_csSwitch;

private:
    const char* const m_szClass;
};

// The unit of one SSRC's channel.
template <class SharedData, class Channel>
class CChannelUnit : public CUnit<SharedData, Channel>
{
protected:
    using CUnit<SharedData, Channel>::CUnit;

    SinkRoute<typename SharedData::Sink, uint32_t> m_route{this->m_shared.m_sink, 0};
};

} // namespace vantu
