/*
 * Checks the rules of device paths, device ranking and cropping as plain functions, with no camera
 * or engine running. Most tests are tables of inputs with the results expected, and a failing row
 * is named by its path or its index. The path tests cover both the numbers read out of a path and
 * the form under which paths are compared.
 */
#include <gtest/gtest.h>

#include "capture/device/device_path.h"
#include "capture/device/device_policy.h"
#include "capture/frame_marks.h"

namespace vantu {
namespace {

TEST(DevicePath, GivesUsbNumbersOnlyForUsbPaths)
{
    EXPECT_EQ(ParseUsbVidPid(LR"(\\?\USB#VID_046D&PID_085f&mi_00#x)"), (UsbId{0x046D, 0x085F}));
    // Short numbers are allowed, and a product number is read for four digits at most: 23456 gives
    // 0x2345.
    EXPECT_EQ(ParseUsbVidPid(R"(\\?\usb#vid_1&pid_23456)"), (UsbId{0x0001, 0x2345}));
    // Refused here are an empty path, another bus, a missing number on either side, a fifth vendor
    // digit where the separator must come, and a space before the prefix.
    for (const char* szPath : {"", R"(\\?\pci#vid_046d&pid_0825)", R"(\\?\usb#vid_046d&pid_)", R"(\\?\usb#vid_&pid_1)",
                               R"(\\?\usb#vid_046d0&pid_1)", R"( \\?\usb#vid_046d&pid_0825)"})
        EXPECT_FALSE(ParseUsbVidPid(szPath)) << szPath;
}

TEST(DevicePath, OneCameraHasOneNormalFormUnderEveryClass)
{
    const auto normal = [](std::wstring strBefore, std::wstring_view marker, const wchar_t* szAfter) {
        return NormalizeDevicePath(strBefore.append(marker).append(szAfter));
    };
    // Class, letter case and the text after the marker's place are varied as far as one camera may
    // vary: the class differs and so does the case, yet the forms agree.
    EXPECT_EQ(normal(L"usb#A", kCaptureClassMarker, L"\\global"),
              normal(L"USB#a", kVideoCameraClassMarker, L"\\GLOBAL"));
    // If the marker were simply cut out, both paths would become usb#ab. The form must keep the
    // place where it stood.
    EXPECT_NE(normal(L"usb#a", kCaptureClassMarker, L"b"), normal(L"usb#ab", kVideoClassMarker, L""));
    EXPECT_FALSE(NormalizeDevicePath(L"usb#a"));
}

TEST(DevicePolicy, LevelsAndRanks)
{
    using enum SortRank;
    constexpr auto kOther = LR"(\\?\usb#vid_1234&pid_5678)";
    // The rows vary name and path in turn: the same vendor and product numbers give level 3 under
    // one name and 2 under another. A software device path ranks as virtual whatever the name, and
    // an empty identity is external at level 0.
    const struct
    {
        DeviceIdentity device;
        uint32_t ulLevel;
        SortRank rank;
    } cases[] = {
        {{L"Logitech HD Webcam", LR"(\\?\usb#vid_046d&pid_1234)"}, 2, kPreferredVendor},
        {{L"Logitech Hd Webcam", kOther}, 0, kExternal},
        {{L"Webcam", LR"(\\?\usb#vid_046d&pid_0853)"}, 3, kPreferredVendor},
        {{L"ConferenceCam", LR"(\\?\usb#vid_046d&pid_0853)"}, 2, kPreferredVendor},
        {{L"Room", LR"(\\?\usb#vid_1ce2&pid_4888)"}, 1, kExternal},
        {{L"microsoft lifecam cinema 2", kOther}, 2, kExternal},
        {{L"Blackmagic Design", kOther}, 2, kVirtual},
        {{L"Integrated Webcam", kOther}, 0, kIntegrated},
        {{L"cyberlink youcam", kOther}, 0, kVirtual},
        {{L"CyberLink YouCam 5", kOther}, 0, kExternal},
        {{L"Desk", L"@device:sw:{x}"}, 0, kVirtual},
        {{}, 0, kExternal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(CVideoCapDevicePolicy::CameraLevel(c.device), c.ulLevel);
        EXPECT_EQ(CVideoCapDevicePolicy::GetSortRank(c.device), c.rank);
    }
}

TEST(Cropping, TakesTheLargestCentredRectangleOnEvenPixels)
{
    // Sides are whole, even multiples of the ratio. In 176 by 144, 16 to 9 would fit 11 times, but
    // 99 rows are odd, so 10 times gives 160 by 90; the top of 27 is lowered to 26. A left edge of
    // 11 becomes 10. In 6 by 4, twice 4 to 3 does not fit, so there is no result, as with the
    // unknown mode 7.
    const struct
    {
        int32_t nMode;
        VideoRegion source;
        std::optional<VideoRegion> cropped;
    } cases[] = {
        {kCropping4To3, {0, 0, 1280, 720}, VideoRegion{160, 0, 960, 720}},
        {kCropping16To9, {0, 0, 1280, 720}, VideoRegion{0, 0, 1280, 720}},
        {kCropping16To9, {0, 0, 176, 144}, VideoRegion{8, 26, 160, 90}},
        {kCropping16To9, {11, 20, 640, 480}, VideoRegion{10, 80, 640, 360}},
        {kCropping4To3, {0, 0, 6, 4}, {}},
        {7, {0, 0, 1280, 720}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVideoCapCropping{c.nMode}.ComputeCropRect(c.source), c.cropped) << &c - cases;
}

} // namespace
} // namespace vantu
