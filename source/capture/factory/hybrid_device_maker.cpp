/*
 * Makes the device list of either framework and translates a device from one to the other.
 * ConvertDevice is handed to each maker created here as its callback, and itself creates a maker
 * of the target framework to search. Two devices count as the same camera when their paths agree,
 * directly or once normalised. The methods are static and keep no state between calls, so each
 * conversion lists the devices anew.
 */
#include "capture/factory/hybrid_device_maker.h"

#include "capture/device/device_path.h"
#include "core/os/windows/text.h"
#include "windows/dscapture/ds_video_cap_device.h"
#include "windows/dscapture/ds_video_cap_device_maker.h"
#include "windows/mfcapture/mf_video_cap_device.h"
#include "windows/mfcapture/mf_video_cap_device_maker.h"

namespace vantu {
namespace {

// The object is null because the callers are static methods.
CallSite Site(const char* szOperation)
{
    return {nullptr, "CHybridVideoCapDeviceMaker", szOperation};
}

} // namespace

KvResult CHybridVideoCapDeviceMaker::CreateMaker(uint32_t ulFramework, IVideoCapDeviceMaker** ppMaker)
{
    return ulFramework == kFrameworkMediaFoundation ? CMFVideoCapDeviceMaker::CreateInstance(ConvertDevice, ppMaker)
                                                    : CDSVideoCapDeviceMaker::CreateInstance(ConvertDevice, ppMaker);
}

KvResult CHybridVideoCapDeviceMaker::GetFramework(const CallSite& site, IVideoCapDevice* pDevice, uint32_t& ulFramework)
{
    RefPtr<IVideoCapDeviceWin> pWin;
    const KvResult result = QueryInto(pDevice, pWin);
    // When the query fails, ulFramework keeps the value the caller gave it, so the result must be
    // checked first.
    return site.CheckResult(result, "QI IVideoCapDeviceWin failed. sr = 0x%x.") ? pWin->GetDeviceFramework(&ulFramework)
                                                                                : result;
}

bool CHybridVideoCapDeviceMaker::ConvertDevice(IVideoCapDevice* pDevice, const uint32_t* pulFramework,
                                               IVideoCapDevice** ppDevice)
{
    uint32_t ulOwnFramework = kFrameworkDirectShow;
    if (!pDevice || !pulFramework || !ppDevice || Failed(GetFramework(Site("ConvertDevice"), pDevice, ulOwnFramework)))
        return false;
    const bool bToMediaFoundation = *pulFramework == kFrameworkMediaFoundation;
    // Compares two yes-or-no answers and not the raw values, so two different values that both
    // mean DirectShow need no conversion.
    if (bToMediaFoundation == (ulOwnFramework == kFrameworkMediaFoundation)) {
        *ppDevice = RefPtr(pDevice).Detach();
        return true;
    }

    RefPtr<IVideoCapDeviceMaker> pMaker;
    if (Failed(CreateMaker(*pulFramework, pMaker.Put())))
        return false;
    RefPtr<IVideoCapDevice> pCandidate;
    // The list has no count here: the first index that GetDevice refuses ends the search.
    for (uint32_t ulIndex = 0; Succeeded(pMaker->GetDevice(ulIndex, pCandidate.Put())); ++ulIndex) {
        // One of the pair is the candidate and the other is the caller's device, and the direction
        // decides which. Both casts rest on pDevice being of the opposite framework, which the
        // early return above has ensured.
        auto& mfDevice = static_cast<CMFVideoCapDevice&>(bToMediaFoundation ? *pCandidate : *pDevice);
        auto& dsDevice = static_cast<CDSVideoCapDevice&>(bToMediaFoundation ? *pDevice : *pCandidate);
        if (!IsSameDevice(mfDevice, dsDevice))
            continue;
        // A Media Foundation device found here also receives the moniker of its DirectShow twin;
        // in the other direction the candidate is a DirectShow device already.
        if (bToMediaFoundation)
            SaveDSMonikerToMFDevice(mfDevice, dsDevice);
        *ppDevice = pCandidate.Detach();
        return true;
    }
    // No twin was found, and *ppDevice has not been written.
    return false;
}

bool CHybridVideoCapDeviceMaker::IsSameDevice(CMFVideoCapDevice& mfDevice, CDSVideoCapDevice& dsDevice)
{
    const CallSite site = Site("IsSameDevice");
    const wchar_t* szPath = dsDevice.GetUnique_i();
    const wchar_t* szLink = mfDevice.GetUnique_i();
    if (!szPath || !szLink)
        return false;
    if (EqualIgnoringCase(szPath, szLink)) {
        site.Info("find same device. un:%s.", ToUtf8(szPath).c_str());
        return true;
    }
    const auto strNormalPath = NormalizeDevicePath(szPath);
    // The test for an empty result comes first because two paths that both fail to normalise would
    // otherwise compare equal and pass for one camera.
    if (!strNormalPath || strNormalPath != NormalizeDevicePath(szLink))
        return false;
    site.Info("find same device. dsun:%s.  mfun:%s", ToUtf8(szPath).c_str(), ToUtf8(szLink).c_str());
    return true;
}

void CHybridVideoCapDeviceMaker::SaveDSMonikerToMFDevice(CMFVideoCapDevice& mfDevice, CDSVideoCapDevice& dsDevice)
{
    const CallSite site = Site("SaveDSMonikerToMFDevice");
    const ComPtr<IMoniker> pMoniker = dsDevice.GetMoniker();
    // A failure is only traced.
    (void)site.Check(pMoniker.Get(), "pDSDev->GetMoniker failed.");
    (void)site.Check(mfDevice.SetDSMoniker(pMoniker.Get()), "pMFDev->SetDSMoniker failed.");
}

} // namespace vantu
