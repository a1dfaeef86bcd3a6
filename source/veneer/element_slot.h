// An optional element of a unit that calls which switch nothing use: the camera's controller, the background
// extractor, the view's repeater. A switch puts the element in and takes it out, under the unit's switch lock; a call
// that only uses it takes a reference here, so that it neither waits for a switch nor holds one up, and the element
// lives on under it while a switch on another thread lets go of it.
#pragma once

#include "core/os/lock.h"
#include "core/ref_ptr.h"

#include <utility>

namespace vantu {

template <class Element>
class CElementSlot
{
public:
    RefPtr<Element> Get() const
    {
        const CAutoLock lock(m_cs);
        return m_p;
    }

    // Gives back the element that was in place, for the switch to let go of after the lock: its last release may call
    // out.
    [[nodiscard]] RefPtr<Element> Exchange(RefPtr<Element> pNew)
    {
        const CAutoLock lock(m_cs);
        return std::exchange(m_p, std::move(pNew));
    }

private:
    // A leaf: held only to copy or swap the pointer, never while anything is called.
    CCriticalSection m_cs;
    RefPtr<Element> m_p VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
