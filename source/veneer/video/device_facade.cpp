#include "veneer/video/device_facade.h"

#include <cstdio>

namespace vantu {

KvResult CDeviceFacade::CreateDeviceMaker(IVideoCapDeviceMaker** phMaker)
{
    if (!phMaker) {
        TraceEmptyOut(Site("CreateDeviceMaker"));
        return kInvalidArgument;
    }
    RefPtr<IVideoCapDeviceMaker> pMaker;
    const KvResult result = EnsureMaker("CreateDeviceMaker", {}, pMaker);
    if (Succeeded(result))
        *phMaker = pMaker.Detach();
    return HandOut(result, phMaker);
}

KvResult CDeviceFacade::NumberOfCaptureDevices(IVideoCapDeviceMaker* hMaker, uint32_t* pulCount)
{
    const auto maker = Hold(__func__, hMaker);
    if (hMaker && !maker)
        return kInvalidArgument;
    RefPtr<IVideoCapDeviceMaker> pMaker;
    if (const KvResult result = EnsureMaker(__func__, maker, pMaker); Failed(result))
        return result;
    return Traced(Site(__func__), "pMaker->GetDeviceNumber", pMaker->GetDeviceNumber(pulCount));
}

KvResult CDeviceFacade::CreateDevice(IVideoCapDeviceMaker* hMaker, uint32_t ulIndex, IVideoCapDevice** phDevice)
{
    const auto maker = Hold(__func__, hMaker);
    if (hMaker && !maker)
        return kInvalidArgument;
    if (!phDevice) {
        TraceEmptyOut(Site(__func__));
        return kInvalidArgument;
    }
    *phDevice = nullptr;
    RefPtr<IVideoCapDeviceMaker> pMaker;
    if (const KvResult result = EnsureMaker(__func__, maker, pMaker); Failed(result))
        return result;
    return HandOut(Traced(Site(__func__), "pMaker->GetDevice", pMaker->GetDevice(ulIndex, phDevice)), phDevice);
}

KvResult CDeviceFacade::EnsureMaker(const char* szOperation, const CHeldHandle<IVideoCapDeviceMaker>& maker,
                                    RefPtr<IVideoCapDeviceMaker>& pMaker)
{
    if (maker) {
        pMaker = RefPtr(maker.Get());
        return kOk;
    }
    return Traced(Site(szOperation), "m_pContent->CreateVideoCapDeviceMaker",
                  m_shared.m_pContent->CreateVideoCapDeviceMaker(pMaker.Put()));
}

KvResult CDeviceFacade::GetDeviceUsbIdString(IVideoCapDevice* hDevice, char* szId, uint32_t* pulLen)
{
    const auto device = Hold(__func__, hDevice);
    if (!device || !Site(__func__).Given(pulLen, "pulLen"))
        return kInvalidArgument;

    uint32_t ulVid = 0;
    uint32_t ulPid = 0;
    if (device->GetUsbVidPid(&ulVid, &ulPid) != kOk) {
        *pulLen = 0;
    } else if (szId) {
        const auto ulNeeded = static_cast<uint32_t>(std::snprintf(szId, *pulLen, "usb:%04X:%04X", ulVid, ulPid));
        if (ulNeeded < *pulLen)
            *pulLen = ulNeeded;
    }
    return kOk;
}

KvResult CDeviceFacade::Win_ConvertDeviceToDevice(IVideoCapDevice* hDevice, const uint32_t* pulFramework,
                                                  IVideoCapDevice** ppDevice)
{
    const auto device = Hold(__func__, hDevice);
    if (!device)
        return kInvalidArgument;
    const auto pWin = Query<IVideoCapDeviceWin>(device.Get());
    if (!pWin)
        return kNotImplemented;
    return HandOut(Traced(Site(__func__), "pWin->ConvertToDevice", pWin->ConvertToDevice(pulFramework, ppDevice)),
                   ppDevice);
}

KvResult CDeviceFacade::StartDeviceDetection()
{
    if (m_pNotifier)
        return kNothingDone;
    return Traced(Site("StartDeviceDetection"), "m_pContent->CreateVideoCapDevicesNotifier",
                  m_shared.m_pContent->CreateVideoCapDevicesNotifier(this, m_pNotifier.Put()));
}

KvResult CDeviceFacade::StopDeviceDetection()
{
    m_pNotifier.Reset();
    return kOk;
}

KvResult CDeviceFacade::OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change)
{
    (void)m_shared.m_sink.OnVideoCapDeviceChange(szDevicePath, change); // the observer's answer is not looked at
    return kOk;
}

} // namespace vantu
