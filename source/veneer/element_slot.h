// An optional element of a unit that calls which switch nothing use: the camera's controller, the background
// extractor, the view's repeater. A switch puts the element in and takes it out, under the unit's switch lock; a call
// that only uses it borrows it here, so that it neither waits for a switch nor holds one up. A switch that takes the
// element out waits for the calls that borrowed it to give it back before it goes on to let go of what the element
// needs, such as the capturer that the camera's controller steers; one that may not wait leaves it to them.
#pragma once

#include "core/os/condition_variable.h"
#include "core/os/lock.h"
#include "core/ref_ptr.h"

#include <cstddef>
#include <utility>

namespace vantu {

template <class Element>
class CElementSlot
{
public:
    // The element for as long as a call uses it, or none.
    class [[nodiscard]] CBorrowed
    {
    public:
        CBorrowed() = default;
        CBorrowed(CBorrowed&& other) noexcept
            : m_pSlot(std::exchange(other.m_pSlot, nullptr)), m_p(std::move(other.m_p))
        {}
        CBorrowed& operator=(CBorrowed&& other) noexcept
        {
            GiveBack();
            m_pSlot = std::exchange(other.m_pSlot, nullptr);
            m_p = std::move(other.m_p);
            return *this;
        }
        ~CBorrowed() { GiveBack(); }

        Element* Get() const { return m_p.Get(); }
        explicit operator bool() const { return static_cast<bool>(m_p); }

    private:
        friend class CElementSlot;
        CBorrowed(const CElementSlot& slot, RefPtr<Element> p) : m_pSlot(p ? &slot : nullptr), m_p(std::move(p)) {}

        void GiveBack()
        {
            m_p.Reset();
            if (const CElementSlot* pSlot = std::exchange(m_pSlot, nullptr))
                pSlot->GiveBack();
        }

        const CElementSlot* m_pSlot = nullptr;
        RefPtr<Element> m_p;
    };

    // For a switch, under the unit's switch lock: what is in place.
    RefPtr<Element> Get() const
    {
        const CAutoLock lock(m_cs);
        return m_p;
    }

    CBorrowed Borrow() const
    {
        const CAutoLock lock(m_cs);
        if (m_p)
            ++m_nBorrowed;
        return CBorrowed(*this, m_p);
    }

    enum class Borrowers
    {
        kWaitFor, // until none uses the element any more
        kLeave,   // with the element, which lives on under them through their references
    };

    // Gives back the element that was in place, for the switch to let go of after the lock: its last release may call
    // out. A switch puts an element in where there was none, or takes it out.
    [[nodiscard]] RefPtr<Element> Exchange(RefPtr<Element> pNew, Borrowers borrowers = Borrowers::kWaitFor)
    {
        const CAutoLock lock(m_cs);
        RefPtr<Element> pOld = std::exchange(m_p, std::move(pNew));
        if (pOld && borrowers == Borrowers::kWaitFor)
            m_cvGivenBack.WaitUntil(m_cs, [this]() VANTU_REQUIRES(m_cs) { return m_nBorrowed == 0; });
        return pOld;
    }

private:
    void GiveBack() const
    {
        const CAutoLock lock(m_cs);
        if (--m_nBorrowed == 0)
            m_cvGivenBack.Wake();
    }

    // A leaf: held only to copy, swap or count, never while anything is called. A switch that waits releases it.
    CCriticalSection m_cs;
    mutable CConditionVariable m_cvGivenBack;
    RefPtr<Element> m_p VANTU_GUARDED_BY(m_cs);
    mutable size_t m_nBorrowed VANTU_GUARDED_BY(m_cs) = 0;
};

} // namespace vantu
