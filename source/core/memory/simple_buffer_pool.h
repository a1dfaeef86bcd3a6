#pragma once

#include "core/memory/simple_buffer.h"

namespace vantu {

// Hands out the best-fitting idle buffer, so that a steady stream allocates nothing. For any thread.
class CSimpleBufferPool
{
public:
    explicit CSimpleBufferPool(uint32_t ulAlignment = 0, uint32_t ulMaxIdleMs = 0);
    virtual ~CSimpleBufferPool();
    CSimpleBufferPool(const CSimpleBufferPool&) = delete;
    CSimpleBufferPool& operator=(const CSimpleBufferPool&) = delete;

    // A buffer with Length() ulSize and DataLength() 0; null when out of memory.
    BufferPtr Alloc(uint32_t ulSize);
    // A buffer that holds a copy of the bytes; null when out of memory.
    BufferPtr AllocCopy(std::span<const uint8_t> bytes);

    uint32_t Alignment() const { return m_ulAlignment; }
    uint32_t CreatedCount() const { return m_ulCreated; }
    uint32_t OutstandingCount() const;
    // Traces both counts on behalf of the owner's destructor; buffers that are still out are a leak. An owner of
    // several pools tells them apart by a word that ends in a blank.
    void TraceUse(const void* pOwner, const char* szClass, const char* szPool = "") const;

protected:
    virtual CSimpleBuffer* NewBuffer(std::shared_ptr<CFreeList> pHome);

private:
    const uint32_t m_ulAlignment;
    const std::shared_ptr<CFreeList> m_pFreeList;
    std::atomic<uint32_t> m_ulCreated = 0;
};

} // namespace vantu
