/*
 * Starts the worker thread when the first receive or parse channel is requested, and on
 * destruction traces leftovers before letting the worker go.
 */
#include "transport/session/pooled_session.h"

namespace vantu {

CPooledSession::~CPooledSession()
{
    Uninit();
    m_pTaskWorker.Reset();
    m_pool.TraceUse(this, ClassName());
}

KvResult CPooledSession::PrepareForReceiver(const TraceSite& site)
{
    // Later receivers share the same worker.
    if (m_pTaskWorker)
        return kOk;
    const KvResult result = CTaskWorker::CreateInstance(m_pTaskWorker.Put());
    if (Failed(result))
        site.Error("CTaskWorker::CreateInstance failed.   sr=0x%x!", result);
    return result;
}

} // namespace vantu
