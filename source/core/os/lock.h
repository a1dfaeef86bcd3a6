#pragma once

#include <cstddef>
#include <cstdint>

#include "core/os/thread_annotations.h"

namespace vantu {

// A recursive lock. Locking does not count as a change, so that const operations need no `mutable`.
class VANTU_CAPABILITY("lock") CCriticalSection
{
public:
    explicit CCriticalSection(uint32_t ulSpinCount = 0);
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() const VANTU_ACQUIRE();
    [[nodiscard]] bool TryEnter() const VANTU_TRY_ACQUIRE(true);
    void Leave() const VANTU_RELEASE();

private:
    friend class CConditionVariable;

    // The system's record lives here, which keeps the system's headers out of everything that locks.
    template <class Native>
    Native* As() const
    {
        static_assert(sizeof(Native) <= sizeof(m_native));
        return reinterpret_cast<Native*>(m_native);
    }

    alignas(void*) mutable std::byte m_native[48];
};

class [[nodiscard]] VANTU_SCOPED_CAPABILITY CAutoLock
{
public:
    explicit CAutoLock(const CCriticalSection& cs) VANTU_ACQUIRE(cs) : m_cs(cs) { m_cs.Enter(); }
    ~CAutoLock() VANTU_RELEASE() { m_cs.Leave(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    const CCriticalSection& m_cs;
};

// Leaves a held lock for a scope.
class [[nodiscard]] VANTU_SCOPED_CAPABILITY CAutoUnlock
{
public:
    explicit CAutoUnlock(const CCriticalSection& cs) VANTU_RELEASE(cs) : m_cs(cs) { m_cs.Leave(); }
    ~CAutoUnlock() VANTU_RELEASE() { m_cs.Enter(); }
    CAutoUnlock(const CAutoUnlock&) = delete;
    CAutoUnlock& operator=(const CAutoUnlock&) = delete;

private:
    const CCriticalSection& m_cs;
};

} // namespace vantu
