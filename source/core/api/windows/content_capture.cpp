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

std::span<const Method> Methods()
{
    return {};
}

} // namespace vantu
