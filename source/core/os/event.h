#pragma once

#include "core/os/condition_variable.h"

namespace vantu {

// A flag that threads can wait for. It may be destroyed as soon as its last Wait has returned.
class CEvent
{
public:
    enum class Kind
    {
        AutoReset,   // A successful Wait clears it.
        ManualReset, // Stays set until Reset.
    };

    explicit CEvent(Kind kind = Kind::AutoReset) : m_kind(kind) {}

    void Set()
    {
        const CAutoLock lock(m_cs);
        m_bSet = true;
        m_cv.Wake();
    }

    void Reset()
    {
        const CAutoLock lock(m_cs);
        m_bSet = false;
    }

    // False on time-out.
    [[nodiscard]] bool Wait(uint32_t ulMs = kWaitForever)
    {
        const CAutoLock lock(m_cs);
        if (!m_cv.WaitUntil(m_cs, ulMs, [this]() VANTU_REQUIRES(m_cs) { return m_bSet; }))
            return false;
        if (m_kind == Kind::AutoReset)
            m_bSet = false;
        else
            m_cv.Wake(); // The next waiter.
        return true;
    }

private:
    const Kind m_kind;
    CCriticalSection m_cs;
    CConditionVariable m_cv;
    bool m_bSet VANTU_GUARDED_BY(m_cs) = false;
};

} // namespace vantu
