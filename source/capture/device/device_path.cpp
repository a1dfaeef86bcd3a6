#include "capture/device/device_path.h"

#include <cwctype>

namespace vantu {
namespace {

constexpr std::wstring_view kZeroClassMarker = L"#{00000000-0000-0000-0000-000000000000}";

// Takes the prefix and one to four hexadecimal digits off the front of lower-case text.
std::optional<uint16_t> TakeNumber(std::wstring_view& text, std::wstring_view prefix)
{
    constexpr std::wstring_view kDigits = L"0123456789abcdef";
    constexpr size_t kMostDigits = 4;
    if (!text.starts_with(prefix))
        return std::nullopt;
    text.remove_prefix(prefix.size());

    std::optional<uint16_t> usNumber;
    for (size_t count = 0; count < kMostDigits && !text.empty() && Contains(kDigits, text.substr(0, 1)); ++count) {
        usNumber = static_cast<uint16_t>(usNumber.value_or(0) * kDigits.size() + kDigits.find(text.front()));
        text.remove_prefix(1);
    }
    return usNumber;
}

} // namespace

std::wstring LowerCase(std::wstring_view text)
{
    std::wstring strLower(text);
    for (wchar_t& letter : strLower)
        letter = static_cast<wchar_t>(towlower(static_cast<wint_t>(letter)));
    return strLower;
}

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return LowerCase(a) == LowerCase(b);
}

bool Contains(std::wstring_view text, std::wstring_view part)
{
    return text.find(part) != std::wstring_view::npos;
}

std::optional<UsbId> ParseUsbVidPid(std::wstring_view path)
{
    const std::wstring strLower = LowerCase(path);
    std::wstring_view rest = strLower;
    const auto usVendor = TakeNumber(rest, LR"(\\?\usb#vid_)");
    const auto usProduct = TakeNumber(rest, L"&pid_");
    return usVendor && usProduct ? std::optional(UsbId{*usVendor, *usProduct}) : std::nullopt;
}

// The part that matters is ASCII, so the bytes need no real conversion.
std::optional<UsbId> ParseUsbVidPid(std::string_view path)
{
    return ParseUsbVidPid(std::wstring(path.begin(), path.end()));
}

std::optional<std::wstring> ReplaceClassMarker(std::wstring_view path, std::wstring_view from, std::wstring_view to)
{
    std::wstring strLower = LowerCase(path);
    const size_t marker = strLower.find(from);
    if (marker == std::wstring::npos)
        return std::nullopt;
    return strLower.replace(marker, from.size(), to);
}

std::optional<std::wstring> NormalizeDevicePath(std::wstring_view path)
{
    for (const std::wstring_view marker : {kCaptureClassMarker, kVideoClassMarker, kVideoCameraClassMarker}) {
        if (auto strNormal = ReplaceClassMarker(path, marker, kZeroClassMarker))
            return strNormal;
    }
    return std::nullopt;
}

bool IsSoftwareDevice(std::wstring_view unique)
{
    return Contains(unique, L"@device:sw:");
}

} // namespace vantu
