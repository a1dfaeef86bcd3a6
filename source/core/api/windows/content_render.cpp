#include "core/api/content.h"

namespace vantu {

KvResult CContent::CreateVideoRenderer(WindowHandle, IVideoRenderer**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoWallRenderer(WindowHandle, const VantuRect*, IVideoWallRenderer**)
{
    return kNotImplemented;
}

} // namespace vantu
