#pragma once

#include "core/os/lock.h"

#include <atomic>

namespace vantu {

class CSimpleBuffer;

// The idle buffers of a pool. The pool and all its buffers share it, so a buffer can outlive its pool.
class CFreeList
{
public:
    // Frees buffers that were idle for longer than ulMaxIdleMs, looking at most that often; 0 keeps them all.
    explicit CFreeList(uint32_t ulMaxIdleMs);

    // An exact fit, else the smallest that is large enough, else the smallest of all (to be regrown); null when empty.
    CSimpleBuffer* TakeBestFit(uint32_t ulSize);
    void Recycle(CSimpleBuffer* pBuffer);
    // Frees the idle buffers, and from now on those that come back.
    void Close();

    void CountHandedOut() { ++m_ulOutstanding; }
    uint32_t Outstanding() const { return m_ulOutstanding; }

private:
    static constexpr uint32_t kSpinCount = 4000;

    void Purge(uint32_t ulNow) VANTU_REQUIRES(m_cs);
    static CSimpleBuffer* Unlink(CSimpleBuffer** ppLink);

    const uint32_t m_ulMaxIdleMs;
    std::atomic<uint32_t> m_ulOutstanding = 0;

    CCriticalSection m_cs{kSpinCount};                       // Guards what follows.
    CSimpleBuffer* m_pHead VANTU_GUARDED_BY(m_cs) = nullptr; // The one returned last.
    uint32_t m_ulLastPurge VANTU_GUARDED_BY(m_cs);
    bool m_bClosed VANTU_GUARDED_BY(m_cs) = false;
};

} // namespace vantu
