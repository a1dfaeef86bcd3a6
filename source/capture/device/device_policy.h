#pragma once

#include <cstdint>
#include <string_view>

namespace vantu {

// What a camera is recognised by. A text that could not be read is empty.
struct DeviceIdentity
{
    std::wstring_view name;
    std::wstring_view unique;
};

// Cameras are listed from the highest rank down.
enum class SortRank
{
    kVirtual,
    kIntegrated,
    kExternal,
    kPreferredVendor,
};

// The engine's preferences among cameras, whichever framework reaches them.
class CVideoCapDevicePolicy
{
public:
    // The value of IVideoCapDevice::GetCameraLevel.
    static uint32_t CameraLevel(const DeviceIdentity& device);
    static SortRank GetSortRank(const DeviceIdentity& device);

private:
    static bool IsVirtualCamera(std::wstring_view name);
    static bool IsIntegratedCamera(std::wstring_view name);
    static bool IsKnownHDCamera(std::wstring_view name);
};

} // namespace vantu
