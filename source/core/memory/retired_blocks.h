// Keeps the storage of the last objects of a few classes to be destroyed from the heap for a while.
#pragma once

#include "core/os/lock.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace vantu {

// A renderer or a tile that a host destroyed is remembered by its address, so that a connect that is given it again
// can be refused, while an input of the host's own is taken. Were the heap to hand the same storage to the host's next
// object of a like size, that object would be refused in its place. So the classes whose addresses are remembered give
// their storage back through here (their operator delete): a destroyed object's block (its destructor has run, its
// windows and devices are gone) is held until kHeld newer ones have come, and only then freed, after whoever remembers
// addresses has been told to forget those inside it.
//
// Any thread that destroys such an object retires its block. m_cs guards the held blocks; nothing is called under it.
class CRetiredBlocks
{
public:
    // Told of a block just before it goes back to the heap, on the thread that frees it.
    using Forget = void (*)(const void* pBlock, size_t cbBlock);

    // How many destroyed objects keep their storage. One is told from the host's objects for as long as its block is
    // held: 64 covers the renderers and tiles of many calls, which have a few each, and holds under 50 KB on 64 bits.
    static constexpr size_t kHeld = 64;

    static CRetiredBlocks& Instance();

    // For one that remembers addresses; null for none.
    void SetForget(Forget pfnForget);
    // Holds the block of a destroyed object, and frees the oldest held once there are more than kHeld.
    void Retire(void* pBlock, size_t cbBlock);
    // Frees every held block, for the end of the last engine.
    void FreeAll();

private:
    struct Block
    {
        void* pBlock = nullptr;
        size_t cbBlock = 0;
    };

    CRetiredBlocks() = default;

    void Free(const Block& block) const;

    CCriticalSection m_cs;
    std::array<Block, kHeld> m_held VANTU_GUARDED_BY(m_cs){};
    size_t m_uiOldest VANTU_GUARDED_BY(m_cs) = 0; // The slot that the next block takes, once all are full.
    std::atomic<Forget> m_pfnForget = nullptr;
};

} // namespace vantu
