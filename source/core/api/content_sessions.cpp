#include "core/api/content.h"

#include "transport/session/as_session.h"
#include "transport/session/ds_session.h"
#include "transport/session/video_session.h"
#include "transport/session/video_session2.h"

namespace vantu {

KvResult CContent::CreateVideoSession(IRtpTransport* pTransport, IVideoSession** ppSession)
{
    return CVideoSession::CreateInstance(pTransport, ppSession);
}

KvResult CContent::CreateVideoSession2(IRtpTransport* pTransport, IVideoSession2** ppSession)
{
    return CVideoSession2::CreateInstance(pTransport, ppSession);
}

KvResult CContent::CreateASSession(IRtpTransport* pTransport, IASSession** ppSession)
{
    return CASSession::CreateInstance(pTransport, ppSession);
}

KvResult CContent::CreateDSSession(IRtpTransport* pTransport, IDSSession** ppSession)
{
    return CDSSession::CreateInstance(pTransport, ppSession);
}

} // namespace vantu
