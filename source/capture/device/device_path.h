// Windows device paths: \\?\usb#vid_046d&pid_0825#...#{interface class}\global. One camera has a path under each of
// several interface classes, and letter case means nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantu {

struct UsbId
{
    uint16_t usVendor;
    uint16_t usProduct;

    bool operator==(const UsbId&) const = default;
};

inline constexpr std::wstring_view kCaptureClassMarker = L"#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
inline constexpr std::wstring_view kVideoClassMarker = L"#{6994ad05-93ef-11d0-a3cc-00a0c9223196}";
inline constexpr std::wstring_view kVideoCameraClassMarker = L"#{e5323777-f976-4f5b-9b55-b94699c46e44}";

std::wstring LowerCase(std::wstring_view text);
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b);
bool Contains(std::wstring_view text, std::wstring_view part);

// Nothing unless the path is that of a USB device.
std::optional<UsbId> ParseUsbVidPid(std::wstring_view path);
std::optional<UsbId> ParseUsbVidPid(std::string_view path);

// The path in lower case with one class marker exchanged for another; nothing when it does not have that marker.
std::optional<std::wstring> ReplaceClassMarker(std::wstring_view path, std::wstring_view from, std::wstring_view to);

// A form in which the paths of one camera under different classes are equal; nothing when the path has no class marker.
std::optional<std::wstring> NormalizeDevicePath(std::wstring_view path);

// Whether this is the display name of a filter that has no device behind it.
bool IsSoftwareDevice(std::wstring_view unique);

} // namespace vantu
