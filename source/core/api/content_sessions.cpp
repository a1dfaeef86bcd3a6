#include "core/api/content.h"

namespace vantu {

KvResult CContent::CreateVideoSession(IRtpTransport*, IVideoSession**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoSession2(IRtpTransport*, IVideoSession2**)
{
    return kNotImplemented;
}

KvResult CContent::CreateASSession(IRtpTransport*, IASSession**)
{
    return kNotImplemented;
}

KvResult CContent::CreateDSSession(IRtpTransport*, IDSSession**)
{
    return kNotImplemented;
}

} // namespace vantu
