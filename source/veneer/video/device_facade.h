#pragma once

#include "veneer/facade.h"
#include "veneer/shared_data.h"

namespace vantu {

// The first layer of CVeneer_VideoCapture: listing cameras, and noticing when they come and go.
class CDeviceFacade : public CFacade<VideoCapture, CVeneer_VideoSharedData>, private IVideoCapDeviceNotificationObserver
{
public:
    KvResult CreateDeviceMaker(IVideoCapDeviceMaker** phMaker) override;
    KvResult DestroyDeviceMaker(IVideoCapDeviceMaker* hMaker) override { return ReleaseHandle(__func__, hMaker); }
    KvResult NumberOfCaptureDevices(IVideoCapDeviceMaker* hMaker, uint32_t* pulCount) override;
    KvResult CreateDevice(IVideoCapDeviceMaker* hMaker, uint32_t ulIndex, IVideoCapDevice** phDevice) override;
    KvResult DestroyDevice(IVideoCapDevice* hDevice) override { return ReleaseHandle(__func__, hDevice); }

    KvResult GetDeviceReadableName(IVideoCapDevice* hDevice, char* szName, uint32_t* pulLen) override
    {
        return Forward(Hold(__func__, hDevice), &IVideoCapDevice::GetReadableName, szName, pulLen);
    }
    KvResult GetDeviceUniqueString(IVideoCapDevice* hDevice, char* szName, uint32_t* pulLen) override
    {
        return Forward(Hold(__func__, hDevice), &IVideoCapDevice::GetUniqueString, szName, pulLen);
    }
    KvResult CanShowDeviceProperties(IVideoCapDevice* hDevice) override
    {
        return Forward(Hold(__func__, hDevice), &IVideoCapDevice::CanShowProperties);
    }
    KvResult GetDeviceCameraLevel(IVideoCapDevice* hDevice, uint32_t* pulLevel) override
    {
        return Forward(Hold(__func__, hDevice), &IVideoCapDevice::GetCameraLevel, pulLevel);
    }
    KvResult GetDeviceCapabilities(IVideoCapDevice* hDevice, uint32_t ulIndex, VideoCapCapability* pCapability) override
    {
        return Forward(Hold(__func__, hDevice), &IVideoCapDevice::GetCapabilities, ulIndex, pCapability);
    }
    KvResult IsDeviceItMe(IVideoCapDevice* hDevice, const wchar_t* szDevicePath) override
    {
        return Forward(Hold(__func__, hDevice), &IVideoCapDevice::IsItMe, szDevicePath);
    }
    KvResult GetDeviceFramework(IVideoCapDevice* hDevice, uint32_t* pulFramework) override
    {
        return Forward(Hold(__func__, hDevice), &IVideoCapDeviceWin::GetDeviceFramework, pulFramework);
    }
    KvResult ShowDeviceProperties(IVideoCapDevice* hDevice, WindowHandle hParent, const char* szCaption,
                                  uint32_t ulReserved) override
    {
        return Forward(Hold(__func__, hDevice), &IVideoCapDevice::ShowProperties, szCaption, ulReserved, hParent);
    }
    KvResult GetDeviceUsbIdString(IVideoCapDevice* hDevice, char* szId, uint32_t* pulLen) override;
    KvResult Win_ConvertDeviceToDevice(IVideoCapDevice* hDevice, const uint32_t* pulFramework,
                                       IVideoCapDevice** ppDevice) override;

    KvResult StartDeviceDetection() override;
    KvResult StopDeviceDetection() override;

protected:
    using CFacade::CFacade;

private:
    KvResult OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change) override;
    // The host's maker, or a new one for a host that gave none.
    [[nodiscard]] KvResult EnsureMaker(const char* szOperation, const CHeldHandle<IVideoCapDeviceMaker>& maker,
                                       RefPtr<IVideoCapDeviceMaker>& pMaker);

    RefPtr<IKvUnknown> m_pNotifier;
};

} // namespace vantu
