/*
 * Runs one function on a pthread and waits for it to end.
 */
#include "core/os/simple_thread.h"

#include "core/trace.h"

#include <pthread.h>

namespace vantu {

bool CSimpleThread::Create(Function pfnBody, void* pArgument)
{
    const auto run = [](void* pSelf) -> void* {
        const auto* pThread = static_cast<CSimpleThread*>(pSelf);
        pThread->m_pfnBody(pThread->m_pArgument);
        return nullptr;
    };

    // An earlier thread may still read the two fields below, so it must end before they change.
    Join();
    m_pfnBody = pfnBody;
    m_pArgument = pArgument;
    pthread_t thread{};
    // The thread is given this object's address, so the object must stay in place while the thread
    // uses it.
    if (const int nError = pthread_create(&thread, nullptr, run, this); nError != 0) {
        TraceObj(kTraceError, this, "CSimpleThread::Create() pthread_create failed,errorcode = 0x%x.", nError);
        return false;
    }
    m_handle = thread;
    return true;
}

void CSimpleThread::Join()
{
    if (!IsCreated())
        return;
    pthread_join(m_handle, nullptr);
    m_handle = 0;
}

uintptr_t CurrentThreadId()
{
    return pthread_self();
}

} // namespace vantu
