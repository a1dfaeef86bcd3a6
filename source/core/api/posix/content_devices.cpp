// The native build has neither windows nor devices.
#include "core/api/content.h"
#include "core/api/methods.h"

namespace vantu {

KvResult CContent::CreateVideoCapturer(IVideoCapDevice*, const VideoFormat*, float, IVideoFrameAllocator*,
                                       IVideoCapturer**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoCapDeviceMaker(IVideoCapDeviceMaker**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoCapDevicesNotifier(IVideoCapDeviceNotificationObserver*, IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreatePTZFControllor(IKvUnknown*, IPTZFControllor**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVISCAControl(uint32_t, IKvUnknown**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoRenderer(WindowHandle, IVideoRenderer**)
{
    return kNotImplemented;
}

KvResult CContent::CreateVideoWallRenderer(WindowHandle, const VantuRect*, IVideoWallRenderer**)
{
    return kNotImplemented;
}

KvResult CContent::CreateASCapturer(bool, IASCapturerObserver_RealTime*, IASCapturer**)
{
    return kNotImplemented;
}

KvResult CContent::CreateASView(WindowHandle, IASViewObserver*, IASView**)
{
    return kNotImplemented;
}

std::span<const Method> Methods()
{
    return {};
}

} // namespace vantu
