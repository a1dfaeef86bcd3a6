#include "core/api/content.h"

#include "sharing/pipeline/as_coordinator.h"
#include "sharing/pipeline/as_data2video_frame_converter.h"
#include "sharing/pipeline/as_data_grabber.h"
#include "sharing/pipeline/as_repeater.h"
#include "sharing/pipeline/as_tee.h"

namespace vantu {

KvResult CContent::CreateASTee(IKvUnknown** ppTee)
{
    return CASTee::CreateInstance(ppTee);
}

KvResult CContent::CreateASCoordinator(IKvUnknown** ppCoordinator)
{
    return CASCoordinator::CreateInstance(ppCoordinator);
}

KvResult CContent::CreateASData2VideoFrameConverter(IASRegionCB_RealTime* pCallback, IVideoFrameAllocator* pAllocator,
                                                    IKvUnknown** ppConverter)
{
    return WithAllocator(__func__, pAllocator, [&](IVideoFrameAllocator* pChosen) {
        return CASData2VideoFrameConverter::CreateInstance(pCallback, pChosen, ppConverter);
    });
}

KvResult CContent::CreateASRepeater(IASRepeater** ppRepeater)
{
    return CASRepeater::CreateInstance(ppRepeater);
}

KvResult CContent::CreateASDataGrabber(IASDataCB_RealTime* pCallback, IKvUnknown** ppGrabber)
{
    return CASDataGrabber::CreateInstance(pCallback, ppGrabber);
}

} // namespace vantu
