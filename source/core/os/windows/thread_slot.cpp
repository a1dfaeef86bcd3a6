#include "core/os/thread_slot.h"

#include <cstdlib>

#include <windows.h>

namespace vantu {

CThreadSlot::CThreadSlot() : m_index(TlsAlloc())
{
    if (m_index == TLS_OUT_OF_INDEXES)
        std::abort(); // a process has over a thousand, and we take very few, at start-up
}

CThreadSlot::~CThreadSlot()
{
    TlsFree(static_cast<DWORD>(m_index));
}

void* CThreadSlot::Get() const
{
    return TlsGetValue(static_cast<DWORD>(m_index));
}

void CThreadSlot::Set(void* pValue) const
{
    TlsSetValue(static_cast<DWORD>(m_index), pValue);
}

} // namespace vantu
