#include "core/os/simple_thread.h"

#include "core/os/system.h"
#include "core/trace.h"

#include <process.h>
#include <windows.h>

namespace vantu {

bool CSimpleThread::Create(Function pfnBody, void* pArgument)
{
    struct Entry
    {
        static unsigned __stdcall Run(void* pSelf)
        {
            const auto* pThread = static_cast<CSimpleThread*>(pSelf);
            pThread->m_pfnBody(pThread->m_pArgument);
            return 0;
        }
    };

    Join();
    m_pfnBody = pfnBody;
    m_pArgument = pArgument;
    m_handle = _beginthreadex(nullptr, 0, Entry::Run, this, 0, nullptr);
    if (!IsCreated())
        TraceObj(kTraceError, this, "CSimpleThread::Create() _beginthreadex failed,errorcode = 0x%x.",
                 LastSystemError());
    return IsCreated();
}

void CSimpleThread::Join()
{
    if (!IsCreated())
        return;
    const auto hThread = reinterpret_cast<HANDLE>(m_handle);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    m_handle = 0;
}

uintptr_t CurrentThreadId()
{
    return GetCurrentThreadId();
}

} // namespace vantu
