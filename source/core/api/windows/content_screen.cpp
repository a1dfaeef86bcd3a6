#include "core/api/content.h"

namespace vantu {

KvResult CContent::CreateASCapturer(bool, IASCapturerObserver_RealTime*, IASCapturer**)
{
    return kNotImplemented;
}

KvResult CContent::CreateASView(WindowHandle, IASViewObserver*, IASView**)
{
    return kNotImplemented;
}

} // namespace vantu
