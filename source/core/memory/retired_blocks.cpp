/*
 * Delays the freeing of blocks with a ring of kHeld slots: Retire swaps the new block into the
 * oldest slot and frees what was there, and FreeAll empties the ring.
 */
#include "core/memory/retired_blocks.h"

#include <new>
#include <utility>

namespace vantu {

CRetiredBlocks& CRetiredBlocks::Instance()
{
    static CRetiredBlocks blocks;
    return blocks;
}

void CRetiredBlocks::SetForget(Forget pfnForget)
{
    m_pfnForget.store(pfnForget, std::memory_order_release);
}

void CRetiredBlocks::Retire(void* pBlock, size_t cbBlock)
{
    Block leaving;
    {
        const CAutoLock lock(m_cs);
        // Until the ring has filled once, this yields an empty block and nothing is freed.
        leaving = std::exchange(m_held[m_uiOldest], Block{pBlock, cbBlock});
        m_uiOldest = (m_uiOldest + 1) % kHeld;
    }
    // The lock has been left by now, so the callback may take locks of its own.
    if (leaving.pBlock)
        Free(leaving);
}

void CRetiredBlocks::FreeAll()
{
    std::array<Block, kHeld> leaving{};
    {
        const CAutoLock lock(m_cs);
        leaving = std::exchange(m_held, {});
        m_uiOldest = 0;
    }
    for (const Block& block : leaving) {
        if (block.pBlock)
            Free(block);
    }
}

// Forgotten first: once freed, the heap may give the block to anyone.
void CRetiredBlocks::Free(const Block& block) const
{
    if (const Forget pfnForget = m_pfnForget.load(std::memory_order_acquire))
        pfnForget(block.pBlock, block.cbBlock);
    ::operator delete(block.pBlock);
}

} // namespace vantu
