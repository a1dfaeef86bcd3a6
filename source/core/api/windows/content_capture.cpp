#include "capture/device/devices_notifier.h"
#include "capture/factory/capture_factory.h"
#include "core/api/content.h"
#include "core/api/methods.h"

namespace vantu {

KvResult CContent::CreateVideoCapturer(IVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFrameRate,
                                       IVideoFrameAllocator* pAllocator, IVideoCapturer** ppCapturer)
{
    TraceObj(kTraceInfo, this, "CContent::CreateVideoCapturer(), actualFps = %2.2f", fFrameRate);
    return WithAllocator("CreateVideoCapturer", pAllocator, [&](IVideoFrameAllocator* pChosen) {
        return CVideoCapturer::CreateInstance(pDevice, pFormat, fFrameRate, pChosen, ppCapturer);
    });
}

KvResult CContent::CreateVideoCapDeviceMaker(IVideoCapDeviceMaker** ppMaker)
{
    return CVideoCapDeviceMaker::CreateInstance2(ppMaker);
}

KvResult CContent::CreateVideoCapDevicesNotifier(IVideoCapDeviceNotificationObserver* pObserver,
                                                 IKvUnknown** ppNotifier)
{
    return CVideoCapDevicesNotifier::CreateInstance(pObserver, ppNotifier);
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
