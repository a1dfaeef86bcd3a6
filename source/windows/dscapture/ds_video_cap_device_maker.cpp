/*
 * Builds the camera list once, by walking the DirectShow video input category and wrapping each
 * moniker in a device. A device that cannot be created or is refused by name or path is left out,
 * and the others go to AddDevice, which ranks them. An empty category still counts as success.
 */
#include "windows/dscapture/ds_video_cap_device_maker.h"

#include "capture/device/device_path.h"
#include "core/os/windows/text.h"
#include "windows/dscapture/ds_video_cap_device.h"

namespace vantu {
namespace {

constexpr char kClass[] = "CDSVideoCapDeviceMaker";

constexpr std::wstring_view kRefusedDevices[] = {
    LR"(@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\{80FDF9B0-32FD-457b-8BE7-D367F3854959})",
    LR"(@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\{80FDF9B1-32FD-457b-8BE7-D367F3854959})",
};
// The names of bridges to Video for Windows.
constexpr std::wstring_view kRefusedNameParts[] = {L"(VFW)", L"[VFW]"};

} // namespace

bool CDSVideoCapDeviceMaker::Init(DeviceConverter convert)
{
    const CallSite site(this, kClass, "Init");
    ComPtr<ICreateDevEnum> pSysDevEnum;
    ComPtr<IEnumMoniker> pMonikers; // stays null when the category is empty
    // Runs only after CoCreateInstance has filled pSysDevEnum. For an empty category the call
    // returns S_FALSE, a success code, without an enumerator, so the loop has to test pMonikers.
    const auto enumerate = [&] {
        return pSysDevEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, pMonikers.Put(), 0);
    };
    if (!site.CheckResult(
            CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_ALL, IID_PPV_ARGS(pSysDevEnum.Put())),
            "pSysDevEnum.CoCreateInstance(CLSID_SystemDeviceEnum) failed.  hr=0x%x") ||
        !site.CheckGuarded("SafeCreateClassEnumerator", "SafeCreateClassEnumerator failed.  hr=0x%x", enumerate))
        return false;

    for (ComPtr<IMoniker> pMoniker; pMonikers && pMonikers->Next(1, pMoniker.Put(), nullptr) == S_OK;) {
        RefPtr<CDSVideoCapDevice> pDevice;
        // One bad device must not hide the others, so a failure is only logged. AddDevice takes
        // its own reference; a refused device loses its last one when pDevice goes out of scope.
        if (Failed(CDSVideoCapDevice::CreateInstance(pMoniker.Get(), convert, pDevice.Put())))
            site.Info("CDSVideoCapDevice::CreateInstance failed!");
        else if (!Blacklist(*pDevice))
            AddDevice(*pDevice);
    }
    return true;
}

bool CDSVideoCapDeviceMaker::Blacklist(CVideoCapDeviceBase& device) const
{
    const CallSite site(this, kClass, "Blacklist");
    const DeviceIdentity identity = device.Identity();
    // The unique text must equal an entry in full, apart from case. The name needs only to contain
    // a part, so "Camera (VFW)" is refused.
    if (std::ranges::any_of(kRefusedDevices,
                            [&](auto refused) { return EqualIgnoringCase(identity.unique, refused); })) {
        site.Error("blacklisted device! (un:%s).", ToUtf8(device.GetUnique_i()).c_str());
        return true;
    }
    if (std::ranges::any_of(kRefusedNameParts, [&](auto part) { return Contains(identity.name, part); })) {
        site.Error("blacklisted device! (fn:%s).", ToUtf8(device.GetFriendlyName_i()).c_str());
        return true;
    }
    return false;
}

} // namespace vantu
