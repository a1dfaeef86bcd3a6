#pragma once

#include "core/memory/aligned_mem.h"
#include "core/ref_ptr.h"

#include <atomic>
#include <memory>
#include <span>

namespace vantu {

class CFreeList;

// A reference-counted buffer of a CSimpleBufferPool. The last Release, on any thread, returns it to the pool, or frees
// it when the pool has gone.
class CSimpleBuffer : public CHeapMem
{
public:
    CSimpleBuffer(uint32_t ulAlignment, std::shared_ptr<CFreeList> pHome)
        : CHeapMem(ulAlignment), m_pHome(std::move(pHome))
    {}

    uint32_t AddRef() { return ++m_ulRefs; }
    uint32_t Release();

    uint32_t DataLength() const { return m_ulDataLength; }
    // False when that is more than Length().
    [[nodiscard]] bool SetDataLength(uint32_t ulLength);
    // The first DataLength() bytes.
    std::span<uint8_t> Bytes() const { return {Data(), m_ulDataLength}; }

protected:
    // The last reference has gone.
    virtual void OnRecycle() {}

private:
    friend class CFreeList;

    const std::shared_ptr<CFreeList> m_pHome;
    std::atomic<uint32_t> m_ulRefs = 1;
    uint32_t m_ulDataLength = 0;
    CSimpleBuffer* m_pNextFree = nullptr;
    uint32_t m_ulIdleSince = 0;
};

using BufferPtr = RefPtr<CSimpleBuffer>;

} // namespace vantu
