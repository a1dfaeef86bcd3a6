#include "capture/control/ptzf_controllor.h"
#include "capture/control/visca_control.h"
#include "capture/control/visca_serial_port.h"
#include "capture/device/devices_notifier.h"
#include "capture/factory/capture_factory.h"
#include "core/api/content.h"
#include "core/api/methods.h"
#include "sharing/share_box/share_box_source.h"

namespace vantu {
namespace {

int32_t CreateVOPABOXASSource(CaptureCardSink* pSink, IVOPABOXASSource** ppSource)
{
    return VOPABOXASSourceManager::Create(CContent::Instance(), pSink, ppSource);
}

} // namespace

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

KvResult CContent::CreatePTZFControllor(IKvUnknown* pCamera, IPTZFControllor** ppController)
{
    return CPTZFControllor::CreateInstance(pCamera, ppController);
}

KvResult CContent::CreateVISCAControl(uint32_t ulComPort, IKvUnknown** ppControl)
{
    return CVISCAControl::CreateInstance(std::make_unique<CVISCASerialPort>(), ulComPort, ppControl);
}

std::span<const Method> Methods()
{
    static const Method kMethods[] = {
        {"CreateVOPABOXASSource", reinterpret_cast<void*>(&CreateVOPABOXASSource)},
        {"DestroyVOPABOXASSource", reinterpret_cast<void*>(&VOPABOXASSourceManager::Destroy)},
    };
    return kMethods;
}

} // namespace vantu
