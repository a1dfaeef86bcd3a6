#include "core/memory/simple_buffer.h"

#include "core/memory/free_list.h"

namespace vantu {

uint32_t CSimpleBuffer::Release()
{
    if (const uint32_t ulRefs = --m_ulRefs; ulRefs != 0)
        return ulRefs;

    m_ulRefs = 1;
    m_ulDataLength = 0;
    OnRecycle();

    // Once listed, this buffer may be freed by another thread, and its hold on the list with it.
    const std::shared_ptr<CFreeList> pHome = m_pHome;
    pHome->Recycle(this);
    return 0;
}

bool CSimpleBuffer::SetDataLength(uint32_t ulLength)
{
    if (ulLength > Length())
        return false;
    m_ulDataLength = ulLength;
    return true;
}

} // namespace vantu
