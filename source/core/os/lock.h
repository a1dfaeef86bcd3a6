#pragma once

#include <cstddef>
#include <cstdint>

namespace vantu {

// A recursive lock. Locking does not count as a change, so that const operations need no `mutable`.
class CCriticalSection
{
public:
    explicit CCriticalSection(uint32_t ulSpinCount = 0);
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() const;
    bool TryEnter() const;
    void Leave() const;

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

class [[nodiscard]] CAutoLock
{
public:
    explicit CAutoLock(const CCriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
    ~CAutoLock() { m_cs.Leave(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    const CCriticalSection& m_cs;
};

// Leaves a held lock for a scope.
class [[nodiscard]] CAutoUnlock
{
public:
    explicit CAutoUnlock(const CCriticalSection& cs) : m_cs(cs) { m_cs.Leave(); }
    ~CAutoUnlock() { m_cs.Enter(); }
    CAutoUnlock(const CAutoUnlock&) = delete;
    CAutoUnlock& operator=(const CAutoUnlock&) = delete;

private:
    const CCriticalSection& m_cs;
};

} // namespace vantu
