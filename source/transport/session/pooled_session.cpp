#include "transport/session/pooled_session.h"

namespace vantu {

CPooledSession::~CPooledSession()
{
    Uninit();
    m_pTaskWorker.Reset();

    const char* szClass = ClassName();
    TraceObj(kTraceInfo, this, "%s::~%s() the count of buffer was created = %d.", szClass, szClass,
             m_pool.CreatedCount());
    if (const uint32_t ulLeaked = m_pool.OutstandingCount())
        TraceObj(kTraceError, this, "%s::~%s() pool leak %d buffers!", szClass, szClass, ulLeaked);
}

KvResult CPooledSession::PrepareForReceiver(const TraceSite& site)
{
    if (m_pTaskWorker)
        return kOk;
    const KvResult result = CTaskWorker::CreateInstance(m_pTaskWorker.Put());
    if (Failed(result))
        site.Error("CTaskWorker::CreateInstance failed.   sr=0x%x!", result);
    return result;
}

} // namespace vantu
