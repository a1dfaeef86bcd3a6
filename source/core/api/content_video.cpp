#include "core/api/content.h"

#include "video/filters/video_background_extractor.h"
#include "video/filters/video_coordinator.h"
#include "video/filters/video_data_grabber.h"
#include "video/filters/video_deliver_adaptor.h"
#include "video/filters/video_directional_cubic_converter.h"
#include "video/filters/video_effector.h"
#include "video/filters/video_face_beautifier.h"
#include "video/filters/video_repeater.h"
#include "video/filters/video_reshaper.h"
#include "video/filters/video_tee.h"
#include "video/mixer/video_mixer.h"
#include "video/sources/cast_dock_video_source.h"
#include "video/sources/hb_login_source.h"
#include "video/sources/still_image_source.h"

namespace vantu {

KvResult CContent::CreateVideoTee(IKvUnknown** ppTee)
{
    return CVideoTee::CreateInstance(ppTee);
}

KvResult CContent::CreateVideoCoordinator(IVideoFrameAllocator* pAllocator, IKvUnknown** ppCoordinator)
{
    return CreateOnAllocator<CVideoCoordinator>(__func__, pAllocator, ppCoordinator);
}

KvResult CContent::CreateStillImageSource(const uint8_t* pImageData, const VideoFormat* pFormat,
                                          const VideoRegion* pRegion, float fFramesPerSecond, bool bSharingContent,
                                          IVideoFrameAllocator* pAllocator, IStillImageSource** ppSource)
{
    return WithAllocator(__func__, pAllocator, [&](IVideoFrameAllocator* pChosen) {
        return CStillImageSource::CreateInstance(pImageData, pFormat, pRegion, fFramesPerSecond, bSharingContent,
                                                 pChosen, ppSource);
    });
}

KvResult CContent::CreateHBLoginSource(IVideoFrameAllocator* pAllocator, IHBLoginSource** ppSource)
{
    return CreateOnAllocator<CHBLoginSource>(__func__, pAllocator, ppSource);
}

KvResult CContent::CreateCastDockVideoSource(ICastDockVideoPlugin* pPlugin, ICastDockPlayTimeObserver* pObserver,
                                             IVideoFrameAllocator* pAllocator, ICastDockVideoSource** ppSource)
{
    CSharedService<CTimeScheduleWrapper> schedule;
    if (!schedule.Rob(Site(__func__)))
        return kFailed;
    return WithAllocator(__func__, pAllocator, [&](IVideoFrameAllocator* pChosen) {
        return CCastDockVideoSource::CreateInstance(pPlugin, pObserver, schedule->Object(), pChosen, ppSource);
    });
}

KvResult CContent::CreateVideoRepeater(IVideoRepeater** ppRepeater)
{
    return CVideoRepeater::CreateInstance(ppRepeater);
}

KvResult CContent::CreateVideoReshaper(IVideoFrameAllocator* pAllocator, IVideoReshaper** ppReshaper)
{
    return CreateOnAllocator<CVideoReshaper>(__func__, pAllocator, ppReshaper);
}

KvResult CContent::CreateVideoEffector(IVideoFrameAllocator* pAllocator, IVideoEffector** ppEffector)
{
    return CreateOnAllocator<CVideoEffector>(__func__, pAllocator, ppEffector);
}

KvResult CContent::CreateVideoMixer(IVideoFrameAllocator* pAllocator, IVideoMixer** ppMixer)
{
    return CreateOnAllocator<CVideoMixer>(__func__, pAllocator, ppMixer);
}

KvResult CContent::CreateVideoDataGrabber(IVideoDataCB_RealTime* pCallback, IKvUnknown** ppGrabber)
{
    return CVideoDataGrabber::CreateInstance(pCallback, ppGrabber);
}

KvResult CContent::CreateVideoBackgroundExtractor(IVideoFrameAllocator* pAllocator,
                                                  IVideoBackgroundExtractor** ppExtractor)
{
    return CreateOnAllocator<CVideoBackgroundExtractor>(__func__, pAllocator, ppExtractor);
}

KvResult CContent::CreateVideoDeliverAdaptor(IKvUnknown** ppAdaptor)
{
    return CVideoDeliverAdaptor::CreateInstance(ppAdaptor);
}

KvResult CContent::CreateVideoDirectionalCubicConverter(IVideoFrameAllocator* pAllocator, IKvUnknown** ppConverter)
{
    return CreateOnAllocator<CVideoDirectionalCubicConverter>(__func__, pAllocator, ppConverter);
}

KvResult CContent::CreateVideoFaceBeautifier(IVideoFrameAllocator* pAllocator, IKvUnknown** ppBeautifier)
{
    return CreateOnAllocator<CVideoFaceBeautifier>(__func__, pAllocator, ppBeautifier);
}

} // namespace vantu
