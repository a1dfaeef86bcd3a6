#include "core/api/content.h"

namespace vantu {

KvResult CContent::CreateASTee(IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateASCoordinator(IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateASData2VideoFrameConverter(IASRegionCB_RealTime*, IVideoFrameAllocator*, IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateASRepeater(IASRepeater**)
{
    return kNotImplemented;
}

KvResult CContent::CreateASDataGrabber(IASDataCB_RealTime*, IKvUnknown**)
{
    return kNotImplemented;
}

} // namespace vantu
