/*
 * Lends buffers from a shared free list and creates one only when the list is empty. A buffer
 * carries its own reference to the list, so its last Release still works after the pool has gone:
 * the destructor only closes the list, which then deletes what comes back.
 */
#include "core/memory/simple_buffer_pool.h"

#include "core/memory/free_list.h"
#include "core/trace.h"

#include <algorithm>
#include <new>

namespace vantu {

CSimpleBufferPool::CSimpleBufferPool(uint32_t ulAlignment, uint32_t ulMaxIdleMs)
    : m_ulAlignment(ulAlignment), m_pFreeList(std::make_shared<CFreeList>(ulMaxIdleMs))
{}

CSimpleBufferPool::~CSimpleBufferPool()
{
    m_pFreeList->Close();
}

BufferPtr CSimpleBufferPool::Alloc(uint32_t ulSize)
{
    // Adopt takes over the one reference that a new or recycled buffer already has.
    auto pBuffer = BufferPtr::Adopt(m_pFreeList->TakeBestFit(ulSize));
    if (!pBuffer) {
        pBuffer = BufferPtr::Adopt(NewBuffer(m_pFreeList));
        if (!pBuffer)
            return nullptr;
        ++m_ulCreated;
    }
    // Counted before the resize: if that fails, dropping pBuffer recycles it, which counts down
    // again.
    m_pFreeList->CountHandedOut();
    if (!pBuffer->Reallocate(ulSize))
        return nullptr;
    return pBuffer;
}

BufferPtr CSimpleBufferPool::AllocCopy(std::span<const uint8_t> bytes)
{
    BufferPtr pBuffer = Alloc(static_cast<uint32_t>(bytes.size()));
    if (pBuffer) {
        std::copy(bytes.begin(), bytes.end(), pBuffer->Data());
        (void)pBuffer->SetDataLength(pBuffer->Length()); // the whole buffer always fits
    }
    return pBuffer;
}

uint32_t CSimpleBufferPool::OutstandingCount() const
{
    return m_pFreeList->Outstanding();
}

void CSimpleBufferPool::TraceUse(const void* pOwner, const char* szClass, const char* szPool) const
{
    const TraceSite owner{pOwner, szClass, nullptr};
    owner.Info("~%s() the count of %sbuffer was created = %d.", szClass, szPool, CreatedCount());
    if (const uint32_t ulLeaked = OutstandingCount(); ulLeaked != 0)
        owner.Error("~%s() %spool leak %d buffers!", szClass, szPool, ulLeaked);
}

CSimpleBuffer* CSimpleBufferPool::NewBuffer(std::shared_ptr<CFreeList> pHome)
{
    // nothrow covers the buffer object alone; its storage comes later, from Reallocate in Alloc.
    return new (std::nothrow) CSimpleBuffer(m_ulAlignment, std::move(pHome));
}

} // namespace vantu
