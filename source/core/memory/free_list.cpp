/*
 * Keeps idle buffers in a singly linked stack under one lock. Recycle pushes a buffer and, at
 * intervals, frees those idle too long; TakeBestFit searches the list and stops early only at an
 * exact fit. Removal goes through Unlink, which rewrites the link that led to the buffer, so the
 * head needs no case of its own.
 */
#include "core/memory/free_list.h"

#include "core/memory/simple_buffer.h"
#include "core/os/clock.h"

namespace vantu {

CFreeList::CFreeList(uint32_t ulMaxIdleMs) : m_ulMaxIdleMs(ulMaxIdleMs), m_ulLastPurge(NowMs()) {}

CSimpleBuffer* CFreeList::TakeBestFit(uint32_t ulSize)
{
    struct Candidate
    {
        CSimpleBuffer** ppLink = nullptr;
        uint32_t ulDifference = 0;
    };
    Candidate larger;
    Candidate smallest;

    const CAutoLock lock(m_cs);
    for (CSimpleBuffer** ppLink = &m_pHead; *ppLink; ppLink = &(*ppLink)->m_pNextFree) {
        uint32_t ulDifference = 0;
        const int nFit = (*ppLink)->CompareCapacity(ulSize, &ulDifference);
        if (nFit == 0)
            return Unlink(ppLink);
        if (nFit > 0 && (!larger.ppLink || ulDifference < larger.ulDifference))
            larger = {ppLink, ulDifference};
        // The largest shortfall marks the smallest buffer: for 600 bytes, unaligned blocks of 100,
        // 300 and 500 lack 500, 300 and 100, so the first is taken.
        if (nFit < 0 && ulDifference > smallest.ulDifference)
            smallest = {ppLink, ulDifference};
    }
    CSimpleBuffer** ppBest = larger.ppLink ? larger.ppLink : smallest.ppLink;
    return ppBest ? Unlink(ppBest) : nullptr;
}

void CFreeList::Recycle(CSimpleBuffer* pBuffer)
{
    const CAutoLock lock(m_cs);
    --m_ulOutstanding;
    if (m_bClosed) {
        // The buffer's reference to this list goes with it, so the caller must hold another until
        // the lock is left.
        delete pBuffer;
        return;
    }
    if (m_ulMaxIdleMs != 0) {
        pBuffer->m_ulIdleSince = NowMs();
        Purge(pBuffer->m_ulIdleSince);
    }
    pBuffer->m_pNextFree = m_pHead;
    m_pHead = pBuffer;
}

void CFreeList::Close()
{
    const CAutoLock lock(m_cs);
    m_bClosed = true;
    while (m_pHead)
        delete Unlink(&m_pHead);
}

void CFreeList::Purge(uint32_t ulNow)
{
    // Unsigned differences survive the clock's wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
    if (ulNow - m_ulLastPurge < m_ulMaxIdleMs)
        return;
    m_ulLastPurge = ulNow;
    for (CSimpleBuffer** ppLink = &m_pHead; *ppLink;) {
        if (ulNow - (*ppLink)->m_ulIdleSince > m_ulMaxIdleMs)
            delete Unlink(ppLink);
        else
            ppLink = &(*ppLink)->m_pNextFree;
    }
}

CSimpleBuffer* CFreeList::Unlink(CSimpleBuffer** ppLink)
{
    return std::exchange(*ppLink, (*ppLink)->m_pNextFree);
}

} // namespace vantu
