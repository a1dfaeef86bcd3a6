#include "core/api/content.h"

namespace vantu {

KvResult CContent::CreateVideoTee(IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoCoordinator(IVideoFrameAllocator*, IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateStillImageSource(const uint8_t*, const VideoFormat*, const VideoRegion*, float, bool,
                                          IVideoFrameAllocator*, IStillImageSource**)
{
    return kNotImplemented;
}

KvResult CContent::CreateHBLoginSource(IVideoFrameAllocator*, IHBLoginSource**)
{
    return kNotImplemented;
}

KvResult CContent::CreateCastDockVideoSource(ICastDockVideoPlugin*, ICastDockPlayTimeObserver*, IVideoFrameAllocator*,
                                             ICastDockVideoSource**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoRepeater(IVideoRepeater**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoReshaper(IVideoFrameAllocator*, IVideoReshaper**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoEffector(IVideoFrameAllocator*, IVideoEffector**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoMixer(IVideoFrameAllocator*, IVideoMixer**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoDataGrabber(IVideoDataCB_RealTime*, IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoBackgroundExtractor(IVideoFrameAllocator*, IVideoBackgroundExtractor**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoDeliverAdaptor(IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoDirectionalCubicConverter(IVideoFrameAllocator*, IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoFaceBeautifier(IVideoFrameAllocator*, IKvUnknown**)
{
    return kNotImplemented;
}

} // namespace vantu
