// A unit stands behind a handle: it builds the components that the handle needs, connects them, and carries their
// callbacks to the host's sink. Components borrow its callbacks, so its Uninit lets go of them all while it is still
// whole.
#pragma once

#include "core/os/lock.h"
#include "core/os/thread_slot.h"
#include "veneer/element_slot.h"
#include "veneer/shared_data.h"
#include "veneer/steps.h"

#include <algorithm>
#include <vector>

namespace vantu {

template <class SharedData, class Main>
class CUnit;
class CFeederMark;

// The units whose callbacks a thread is inside, innermost first, each named by its switch lock and by its engine's
// shared record; a call of the engine's own to the host's sink names no unit. A component may call a unit back under
// its own locks, so a switch from there must not wait for another thread's switch of that unit, and a Destroy from
// there must not let go of what the thread is running in. A callback of a component that has no thread of its own
// also names the units that may feed it, as it runs on the thread of one of them, which a Destroy of that unit would
// wait for.
class CRaising
{
public:
    CRaising(const CCriticalSection& csUnit, const void* pEngine, const CFeederMark* pFeeders = nullptr)
        : CRaising(&csUnit, pEngine, pFeeders)
    {}
    explicit CRaising(const void* pEngine) : CRaising(nullptr, pEngine, nullptr) {}
    ~CRaising() { Slot().Set(const_cast<CRaising*>(m_pOuter)); }
    CRaising(const CRaising&) = delete;
    CRaising& operator=(const CRaising&) = delete;

    static bool IsInside(const CCriticalSection& csUnit)
    {
        return Any([&](const CRaising& raising) { return raising.m_pcsUnit == &csUnit; });
    }
    // Inside a callback of any unit of the engine, or a call of its own.
    static bool IsInsideEngine(const void* pEngine)
    {
        return Any([&](const CRaising& raising) { return raising.m_pEngine == pEngine; });
    }
    // Inside a call of the engine's own, which a channel's thread makes on behalf of no unit that the engine knows.
    static bool IsInsideEngineOwn(const void* pEngine)
    {
        return Any([&](const CRaising& raising) { return !raising.m_pcsUnit && raising.m_pEngine == pEngine; });
    }
    // Inside a callback that the unit's component raised in another unit, on its own thread.
    static bool IsOnThreadOf(const void* pFeeder);

private:
    CRaising(const CCriticalSection* pcsUnit, const void* pEngine, const CFeederMark* pFeeders)
        : m_pcsUnit(pcsUnit), m_pEngine(pEngine), m_pFeeders(pFeeders), m_pOuter(Innermost())
    {
        Slot().Set(this);
    }

    template <class Predicate>
    static bool Any(Predicate is)
    {
        for (const CRaising* pRaising = Innermost(); pRaising; pRaising = pRaising->m_pOuter) {
            if (is(*pRaising))
                return true;
        }
        return false;
    }

    static const CThreadSlot& Slot()
    {
        static const CThreadSlot slot;
        return slot;
    }
    static const CRaising* Innermost() { return static_cast<const CRaising*>(Slot().Get()); }

    const CCriticalSection* const m_pcsUnit;
    const void* const m_pEngine;
    const CFeederMark* const m_pFeeders; // asked only while the callback runs, when the unit that holds it is whole
    const CRaising* const m_pOuter;
};

// The units that may deliver to a component that has no thread of its own, and so on whose component's thread that
// component's callbacks come: the one that the facade connected, and those that it is connecting. The component's
// input takes one at a time, and a delivery can come as soon as a connect has succeeded, before the facade hears of
// it; so each that is connecting is named until it is known whether it got the input, and only one that got it stays.
// A delivery holds its connection as it is (see COutput), so while its callbacks run, the unit that delivers is named.
class CFeederMark
{
public:
    // Before the facade asks it to connect. A unit is named by its CUnit, as it names itself.
    template <class SharedData, class Component>
    void Connecting(const CUnit<SharedData, Component>* pFeeder)
    {
        const CAutoLock lock(m_cs);
        m_connecting.push_back(pFeeder);
    }
    // Once it has connected, or has been refused.
    template <class SharedData, class Component>
    void Connected(const CUnit<SharedData, Component>* pFeeder, bool bConnected)
    {
        const CAutoLock lock(m_cs);
        if (const auto it = std::ranges::find(m_connecting, pFeeder); it != m_connecting.end())
            m_connecting.erase(it);
        if (bConnected)
            m_pFeeder = pFeeder;
    }
    // Only the unit that feeds it now: another that the host disconnects without a connection changes nothing.
    template <class SharedData, class Component>
    void Disconnected(const CUnit<SharedData, Component>* pFeeder)
    {
        const CAutoLock lock(m_cs);
        if (m_pFeeder == pFeeder)
            m_pFeeder = nullptr;
    }

    bool Names(const void* pUnit) const
    {
        const CAutoLock lock(m_cs);
        return m_pFeeder == pUnit || std::ranges::find(m_connecting, pUnit) != m_connecting.end();
    }

private:
    CCriticalSection m_cs; // taken last: nothing is called under it
    const void* m_pFeeder VANTU_GUARDED_BY(m_cs) = nullptr;
    std::vector<const void*> m_connecting VANTU_GUARDED_BY(m_cs); // one entry for each connect in progress
};

inline bool CRaising::IsOnThreadOf(const void* pFeeder)
{
    return Any([&](const CRaising& raising) { return raising.m_pFeeders && raising.m_pFeeders->Names(pFeeder); });
}

// The way to the host's sink, with the cookie that tells the host who is speaking, from the unit that csUnit guards.
template <class Sink, class Cookie>
struct SinkRoute
{
    Sink& sink;
    Cookie cookie;
    const CCriticalSection& csUnit;
    const void* pEngine;
    const CFeederMark* pFeeders = nullptr; // for a unit whose component runs on the thread of what feeds it

    template <class Operation, class... Args>
    [[nodiscard]] KvResult Raise(Operation operation, Args... args) const
    {
        const CRaising raising(csUnit, pEngine, pFeeders);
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
    // Whether this thread is inside one of the unit's callbacks: a Destroy from there would pull the unit from under
    // the component's thread, or wait for that thread, which is this one.
    bool IsRaising() const { return CRaising::IsInside(m_csSwitch); }
    // Whether this thread is inside the packet sink, which the engine calls from its channels' threads on behalf of
    // no unit: a Destroy from there may be one of the thread that sends, as above.
    bool IsInPacketSink() const { return CRaising::IsInsideEngineOwn(m_shared.m_pEngine); }
    // Whether this thread is the unit's component's own, inside a callback that it raised in a unit that it feeds: a
    // Destroy from there would wait for this thread.
    bool IsFeedingThread() const { return CRaising::IsOnThreadOf(this); }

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

    // Takes an optional element out of its slot. A switch from inside one of the unit's callbacks does not wait for
    // the calls that borrowed the element on other threads, as one of them may wait inside the element for a lock that
    // the callback runs under: they keep it until they return. One from anywhere else waits for them.
    template <class Element>
    [[nodiscard]] RefPtr<Element> TakeOut(CElementSlot<Element>& slot) const VANTU_REQUIRES(m_csSwitch)
    {
        using Borrowers = typename CElementSlot<Element>::Borrowers;
        return slot.Exchange(nullptr, CRaising::IsInside(m_csSwitch) ? Borrowers::kLeave : Borrowers::kWaitFor);
    }

    // Held by a switch for as long as it runs. One on a thread that is inside a callback of this unit does not wait
    // for another thread's switch, which may itself wait for the component locks that the callback runs under: it is
    // refused, with a trace.
    class [[nodiscard]] VANTU_SCOPED_CAPABILITY CSwitching
    {
    public:
        // Clang cannot follow a lock that is taken only when it can be; no guarded member is touched once refused.
        CSwitching(const CUnit& unit, const char* szOperation)
            VANTU_ACQUIRE(unit.m_csSwitch) VANTU_NO_THREAD_SAFETY_ANALYSIS : m_cs(unit.m_csSwitch),
                                                                             m_bHeld(Take(unit.m_csSwitch))
        {
            if (!m_bHeld)
                unit.Site(szOperation)
                    .Error("called from inside a callback while another thread switches the same "
                           "handle!");
        }
        ~CSwitching() VANTU_RELEASE() VANTU_NO_THREAD_SAFETY_ANALYSIS
        {
            if (m_bHeld)
                m_cs.Leave();
        }
        CSwitching(const CSwitching&) = delete;
        CSwitching& operator=(const CSwitching&) = delete;

        bool Refused() const { return !m_bHeld; }

    private:
        static bool Take(const CCriticalSection& cs) VANTU_NO_THREAD_SAFETY_ANALYSIS
        {
            if (CRaising::IsInside(cs))
                return cs.TryEnter();
            cs.Enter();
            return true;
        }

        const CCriticalSection& m_cs;
        const bool m_bHeld;
    };

    SharedData& m_shared;
    GContent* const m_pContent;
    RefPtr<Component> m_p;
    // Serialises the switches of the optional elements, so that a host that slips and switches one from two threads
    // at once has its switches served in turn instead of freeing an element under each other. A switch holds it while
    // it creates, connects and lets go of the element (see CSwitching); no callback takes it, so a sink may switch
    // too. A call that only uses an element (steers, reads or feeds it) takes no switch lock: it borrows the element
    // from its CElementSlot, so that no switch holds it up, and it holds up only a switch that takes that element out,
    // for as long as it uses it. Nothing that uses an element raises a callback on the same thread.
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

    SinkRoute<typename SharedData::Sink, uint32_t> m_route{this->m_shared.m_sink, 0, this->m_csSwitch,
                                                           this->m_shared.m_pEngine};
};

} // namespace vantu
