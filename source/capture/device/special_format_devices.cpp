/*
 * Recognises particular capture devices and picks the rule that thins their format list. Detect
 * walks a fixed table from top to bottom and returns the predicate of the first entry that
 * matches, or null. Each entry joins a way to recognise the device with a predicate, and the
 * predicates look at nothing but the one capability they are given. All of it is constant data and
 * pure functions, so no state is shared and no order of calls is needed.
 */
#include "capture/device/special_format_devices.h"

#include "capture/device/device_path.h"
#include "core/trace.h"

namespace vantu {
namespace {

constexpr VideoSize kVga{640, 480};
constexpr VideoSize k720p{1280, 720};
constexpr VideoSize k1080p{1920, 1080};
constexpr VideoSize k1440Lines{1920, 1440};

// Both sides must be equal, so 1920x1088 does not count as 1080p.
bool HasSize(const VideoCapCapability& capability, const VideoSize& size)
{
    return VideoSize{capability.ulWidth, capability.ulHeight} == size;
}

bool Only1080p(const VideoCapCapability& capability)
{
    return HasSize(capability, k1080p);
}

bool Only720p(const VideoCapCapability& capability)
{
    return HasSize(capability, k720p);
}

// Drops larger sizes as well as smaller ones: 1920x1080 and 1280x720 stay in whatever pixel type,
// 3840x2160 goes.
bool OnlyHD(const VideoCapCapability& capability)
{
    return Only1080p(capability) || Only720p(capability);
}

bool NoMjpg(const VideoCapCapability& capability)
{
    return capability.vt != vtMJPG;
}

// The sizes that stay depend on the pixel type. 1280x720 stays as YUY2 but goes as NV12, 1920x1080
// the other way round, and 1920x1440 stays in both. A capability of another type, such as MJPG,
// goes at every size.
bool TabletFormats(const VideoCapCapability& capability)
{
    if (capability.vt == vtNV12)
        return HasSize(capability, k1440Lines) || HasSize(capability, k1080p);
    return capability.vt == vtYUY2 &&
           (HasSize(capability, k1440Lines) || HasSize(capability, k720p) || HasSize(capability, kVga));
}

// Restricts one size and lets the others through: 640x480 in MJPG goes, 640x480 in YUY2 stays, and
// 1280x720 stays in either.
bool VgaOnlyInYuy2(const VideoCapCapability& capability)
{
    return !HasSize(capability, kVga) || capability.vt == vtYUY2;
}

// A device is recognised by its whole path or by its USB numbers, and then also by its name where one is given.
struct SpecialDevice
{
    // Used for the trace alone, as is szModel; neither takes part in the matching.
    const char* szDetector;
    const char* szModel;
    CVideoCapSpecialFmtDeviceProcess::Predicate keeps;
    // Decides how the entry is matched. With a value, path is ignored; without one, name is
    // ignored and path must be given.
    std::optional<UsbId> usbId = {};
    std::wstring_view name = {};
    std::wstring_view path = {};

    bool Matches(const DeviceIdentity& device) const
    {
        if (!usbId)
            return EqualIgnoringCase(device.unique, path);
        // An entry that has a name needs both to agree: a 095d:9101 device that reports a
        // different name is not taken for the Polycom speaker video and keeps its full list.
        return ParseUsbVidPid(device.unique) == usbId && (name.empty() || EqualIgnoringCase(device.name, name));
    }
};

// clang-format off
constexpr SpecialDevice kSpecialDevices[] = {
    {.szDetector = "Is_SA7160_PCI", .szModel = "SA7160 PCI, Analog Capture", .keeps = Only1080p,
     .path = LR"(\\?\pci#ven_1131&dev_7160&subsys_12abf50a&rev_03#6&18ce0a54&0&000800e1#)"
             LR"({65e8773d-8f56-11d0-a3b9-00a0c9223196}\{6f814be9-9af6-43cf-9249-c0340100021c})"},
    {.szDetector = "Is_SA7160_PCI", .szModel = "SA7160 PCI, Analog Capture", .keeps = Only1080p,
     .path = LR"(\\?\pci#ven_1131&dev_7160&subsys_12abf50a&rev_03#6&18ce0a54&0&000800e1#)"
             LR"({e5323777-f976-4f5b-9b55-b94699c46e44}\{6f814be9-9af6-43cf-9249-c0340100021c})"},
    {"Is_vid_04b4_pid_00f9", "HuddleCamHD", OnlyHD, UsbId{0x04B4, 0x00F9}},
    {"SFD_Is_vid_03b4_pid_02f9", "HuddleCamHD", OnlyHD, UsbId{0x03B4, 0x02F9}},
    {"Is_vid_095d_pid_9101_asv", "Polycom CX5000 Active Speaker Video", Only720p, UsbId{0x095D, 0x9101},
     L"Polycom CX5000 Active Speaker Video"},
    {"SFD_Is_vid_04f2_pid_b169", "FJ Camera", NoMjpg, UsbId{0x04F2, 0xB169}},
    {.szDetector = "SFD_Is_Samsung_Galaxy_TabPro_S", .szModel = "Samsung Camera Front", .keeps = TabletFormats,
     .path = LR"(\\?\display#int3470#4&12e90977&0&uid13424#)"
             LR"({e5323777-f976-4f5b-9b55-b94699c46e44}\{649de5b5-df74-4c87-a104-168e88f607dc})"},
    {.szDetector = "SFD_Is_Samsung_Galaxy_TabPro_S", .szModel = "Samsung Camera Rear", .keeps = TabletFormats,
     .path = LR"(\\?\display#int3470#4&12e90977&0&uid13424#)"
             LR"({e5323777-f976-4f5b-9b55-b94699c46e44}\{8f80ed42-946e-4a08-a7c4-b34db9e5d536})"},
    {"SFD_Is_vid_1778_pid_0208", "IPEVO Point 2 View", VgaOnlyInYuy2, UsbId{0x1778, 0x0208}},
};
// clang-format on

} // namespace

CVideoCapSpecialFmtDeviceProcess::Predicate CVideoCapSpecialFmtDeviceProcess::Detect(const DeviceIdentity& device)
{
    // The first match wins, so an entry with a name must stand before a nameless one for the same
    // USB numbers.
    for (const SpecialDevice& special : kSpecialDevices) {
        if (special.Matches(device)) {
            Trace(kTraceInfo, "CVideoCapSpecialFmtDeviceProcess::%s() %s...", special.szDetector, special.szModel);
            return special.keeps;
        }
    }
    return nullptr;
}

} // namespace vantu
