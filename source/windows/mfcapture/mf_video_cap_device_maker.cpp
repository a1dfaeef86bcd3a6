/*
 * Asks Media Foundation for the video capture sources and adds a device for each one that can be
 * wrapped; only a failed listing makes Init fail.
 */
#include "windows/mfcapture/mf_video_cap_device_maker.h"

#include <versionhelpers.h>

#include <span>

#include "windows/dscapture/base/co_task_memory.h"
#include "windows/mfcapture/mf_video_cap_device.h"

namespace vantu {

bool CMFVideoCapDeviceMaker::Init(DeviceConverter convert)
{
    const CallSite site(this, "CMFVideoCapDeviceMaker", "Init");
    ComPtr<IMFAttributes> pAttributes;
    CCoTaskMemory<IMFActivate*> ppActivates;
    UINT32 ulCount = 0;
    // The chain stops at its first failure, so below Windows 8 the wrapper is not even taken.
    if (!site.Check(IsWindows8OrGreater(), "not Windows8OrGreater not use mf device.") || !m_pMFAPIWrapper.Rob(site) ||
        !site.CheckResult(m_pMFAPIWrapper->MFCreateAttributes(pAttributes.Put(), 1),
                          "MFCreateAttributes failed.  hr=0x%x") ||
        !site.CheckResult(
            pAttributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID),
            "pAttributes->SetGUID failed.  hr=0x%x") ||
        !site.CheckResult(m_pMFAPIWrapper->MFEnumDeviceSources(pAttributes.Get(), ppActivates.Put(), &ulCount),
                          "MFEnumDeviceSources failed.  hr=0x%x"))
        return false;

    // A camera that cannot be wrapped is traced and skipped, and the rest are still added.
    for (IMFActivate* pActivate : std::span(ppActivates.Get(), ulCount)) {
        if (RefPtr<CMFVideoCapDevice> pDevice;
            Succeeded(CMFVideoCapDevice::CreateInstance(pActivate, convert, pDevice.Put())))
            AddDevice(*pDevice);
        else
            site.Info("CMFVideoCapDevice::CreateInstance failed!");
        // MFEnumDeviceSources gives the caller a reference to each entry, so it is released here
        // whether or not a device was made from it.
        ReleaseOrTrace(pActivate, "Vantu::CMFVideoCapDeviceMaker::Init");
    }
    return true;
}

} // namespace vantu
