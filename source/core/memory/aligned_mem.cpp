/*
 * Keeps one raw block and a pointer to its first aligned byte. Allocate gets the block through the
 * virtual RawAlloc, and Reallocate takes that path only when CompareCapacity finds too little
 * room. RawSize is the measure for both, so a kept block has room for the alignment too.
 */
#include "core/memory/aligned_mem.h"

#include "core/arithmetic.h"

#include <algorithm>
#include <cstdlib>

namespace vantu {

uint64_t CAlignedMem::RawSize(uint32_t ulSize) const
{
    // With alignment 16, 100 bytes need 112 + 16 = 128, as up to 15 may be skipped at the start.
    // In 64 bits, sizes near the 32-bit limit cannot wrap.
    return m_ulAlignment < 2 ? ulSize : AlignUp<uint64_t>(ulSize, m_ulAlignment) + m_ulAlignment;
}

void CAlignedMem::Free()
{
    if (m_pRaw)
        RawFree(m_pRaw);
    m_pRaw = nullptr;
    m_ulRawCapacity = 0;
    m_pData = nullptr;
    m_ulLength = 0;
}

bool CAlignedMem::Allocate(uint32_t ulSize)
{
    // The old block goes first, so a failure leaves the object empty.
    Free();
    const uint64_t ullRawSize = RawSize(ulSize);
    if (ullRawSize > UINT32_MAX)
        return false;
    m_pRaw = RawAlloc(static_cast<uint32_t>(ullRawSize), &m_ulRawCapacity);
    if (!m_pRaw)
        return false;

    const auto address = reinterpret_cast<uintptr_t>(m_pRaw);
    // With alignment 16, a block at 0x1008 gives data at 0x1010; an alignment of 0 counts as 1 and
    // skips nothing.
    m_pData = static_cast<uint8_t*>(m_pRaw) + (AlignUp<uintptr_t>(address, std::max(m_ulAlignment, 1U)) - address);
    m_ulLength = ulSize;
    return true;
}

bool CAlignedMem::Reallocate(uint32_t ulSize)
{
    if (CompareCapacity(ulSize, nullptr) < 0)
        return Allocate(ulSize);
    m_ulLength = ulSize;
    return true;
}

int CAlignedMem::CompareCapacity(uint32_t ulSize, uint32_t* pulDifference) const
{
    const uint64_t ullNeeded = RawSize(ulSize);
    const int64_t llSurplus = int64_t{m_ulRawCapacity} - static_cast<int64_t>(ullNeeded);
    if (pulDifference)
        *pulDifference = ullNeeded > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(std::abs(llSurplus));
    return (llSurplus > 0) - (llSurplus < 0);
}

void* CHeapMem::RawAlloc(uint32_t ulSize, uint32_t* pulCapacity)
{
    void* pBlock = std::malloc(ulSize);
    *pulCapacity = pBlock ? ulSize : 0;
    return pBlock;
}

void CHeapMem::RawFree(void* pBlock)
{
    std::free(pBlock);
}

} // namespace vantu
