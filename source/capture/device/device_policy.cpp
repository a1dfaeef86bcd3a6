#include "capture/device/device_policy.h"

#include <algorithm>
#include <span>

#include "capture/device/device_path.h"

namespace vantu {
namespace {

using Names = std::span<const std::wstring_view>;

constexpr std::wstring_view kVirtualNames[] = {L"VaryCam", L"ScreenCamera", L"CyberLink Webcam Splitter",
                                               L"CyberLink YouCam", L"screen-capture-recorder"};
constexpr std::wstring_view kVirtualWords[] = {L"e2esoft vcam", L"virtual", L"split", L"multi",
                                               L"multy",        L"many",    L"magic"};
// Covers the common name "Integrated Camera".
constexpr std::wstring_view kIntegratedWord = L"integrated";
// Correcting the odd spellings would change the level that hosts are told for those cameras.
constexpr std::wstring_view kHDPrefixes[] = {
    L"Microsoft LifCam Studio", L"Logitech Webcam Pro 9000", L"Blackmagic", L"BCC950 ConferenceCam", L"TANGDBERG HD",
    L"Microsoft LifeCam Cinema"};
constexpr std::wstring_view kHDBrands[] = {L"Microsoft", L"Logitech", L"FaceTime", L"Live! Cam"};
constexpr std::wstring_view kHDWords[] = {L"conference", L"usb 3.0", L"usb3.0"};

constexpr uint32_t kOrdinaryLevel = 0;
constexpr uint32_t kKnownHDLevel = 2;

struct UsbLevel
{
    UsbId id;
    uint32_t ulLevel;
};

constexpr UsbLevel kUsbLevels[] = {{{0x2B93, 0x0001}, 3}, {{0x2B93, 0x0002}, 3}, {{0x046D, 0x0853}, 3},
                                   {{0x25C1, 0x0004}, 1}, {{0x1CE2, 0x4887}, 1}, {{0x1CE2, 0x4888}, 1},
                                   {{0x1CE2, 0x4889}, 1}};
constexpr uint16_t kPreferredVendor = 0x046D;

bool ContainsAny(std::wstring_view text, Names parts)
{
    return std::ranges::any_of(parts, [&](std::wstring_view part) { return Contains(text, part); });
}

} // namespace

uint32_t CVideoCapDevicePolicy::CameraLevel(const DeviceIdentity& device)
{
    if (IsKnownHDCamera(device.name))
        return kKnownHDLevel;
    const std::optional<UsbId> id = ParseUsbVidPid(device.unique);
    for (const UsbLevel& entry : kUsbLevels) {
        if (id == entry.id)
            return entry.ulLevel;
    }
    return kOrdinaryLevel;
}

SortRank CVideoCapDevicePolicy::GetSortRank(const DeviceIdentity& device)
{
    if (IsSoftwareDevice(device.unique) || IsVirtualCamera(device.name))
        return SortRank::kVirtual;
    if (IsIntegratedCamera(device.name))
        return SortRank::kIntegrated;
    const std::optional<UsbId> id = ParseUsbVidPid(device.unique);
    return id && id->usVendor == kPreferredVendor ? SortRank::kPreferredVendor : SortRank::kExternal;
}

bool CVideoCapDevicePolicy::IsVirtualCamera(std::wstring_view name)
{
    return std::ranges::any_of(kVirtualNames,
                               [&](std::wstring_view known) { return EqualIgnoringCase(name, known); }) ||
           ContainsAny(LowerCase(name), kVirtualWords);
}

bool CVideoCapDevicePolicy::IsIntegratedCamera(std::wstring_view name)
{
    return Contains(LowerCase(name), kIntegratedWord);
}

bool CVideoCapDevicePolicy::IsKnownHDCamera(std::wstring_view name)
{
    const std::wstring strLower = LowerCase(name);
    const auto startsName = [&](std::wstring_view prefix) { return strLower.starts_with(LowerCase(prefix)); };
    return std::ranges::any_of(kHDPrefixes, startsName) || (Contains(name, L"HD") && ContainsAny(name, kHDBrands)) ||
           ContainsAny(strLower, kHDWords);
}

} // namespace vantu
