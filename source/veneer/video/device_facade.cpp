#include "veneer/video/device_facade.h"

#include <cstdio>

namespace vantu {

KvResult CDeviceFacade::CreateDeviceMaker(IVideoCapDeviceMaker** phMaker)
{
    if (!phMaker)
        return kInvalidArgument;
    RefPtr<IVideoCapDeviceMaker> pMaker;
    const KvResult result = EnsureMaker("CreateDeviceMaker", pMaker);
    if (Succeeded(result))
        *phMaker = pMaker.Detach();
    return result;
}

KvResult CDeviceFacade::NumberOfCaptureDevices(IVideoCapDeviceMaker* hMaker, uint32_t* pulCount)
{
    RefPtr pMaker(hMaker);
    if (const KvResult result = EnsureMaker("NumberOfCaptureDevices", pMaker); Failed(result))
        return result;
    return Traced(Site("NumberOfCaptureDevices"), "pMaker->GetDeviceNumber", pMaker->GetDeviceNumber(pulCount));
}

KvResult CDeviceFacade::CreateDevice(IVideoCapDeviceMaker* hMaker, uint32_t ulIndex, IVideoCapDevice** phDevice)
{
    if (!phDevice)
        return kInvalidArgument;
    *phDevice = nullptr;
    RefPtr pMaker(hMaker);
    if (const KvResult result = EnsureMaker("CreateDevice", pMaker); Failed(result))
        return result;
    return Traced(Site("CreateDevice"), "pMaker->GetDevice", pMaker->GetDevice(ulIndex, phDevice));
}

KvResult CDeviceFacade::EnsureMaker(const char* szOperation, RefPtr<IVideoCapDeviceMaker>& pMaker)
{
    if (pMaker)
        return kOk;
    return Traced(Site(szOperation), "m_pContent->CreateVideoCapDeviceMaker",
                  m_shared.m_pContent->CreateVideoCapDeviceMaker(pMaker.Put()));
}

KvResult CDeviceFacade::GetDeviceUsbIdString(IVideoCapDevice* hDevice, char* szId, uint32_t* pulLen)
{
    if (!hDevice || !pulLen)
        return kInvalidArgument;

    uint32_t ulVid = 0;
    uint32_t ulPid = 0;
    if (hDevice->GetUsbVidPid(&ulVid, &ulPid) != kOk) {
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
    if (!hDevice)
        return kInvalidArgument;
    const auto pWin = Query<IVideoCapDeviceWin>(hDevice);
    if (!pWin)
        return kNotImplemented;
    return Traced(Site("Win_ConvertDeviceToDevice"), "pWin->ConvertToDevice",
                  pWin->ConvertToDevice(pulFramework, ppDevice));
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
