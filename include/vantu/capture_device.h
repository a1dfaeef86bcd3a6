// Cameras: listing them, what they can deliver, and noticing when they come and go.
// Makers and devices may be used from any thread that has COM initialised (GContent::InitThreadContext).
#pragma once

#include "vantu/base.h"
#include "vantu/video_frame.h"

namespace vantu {

// One picture format that a camera can deliver.
struct VideoCapCapability
{
    VideoType vt;
    uint32_t ulWidth;
    uint32_t ulHeight;
    float fMaxFramesPerSecond;
    float fMinFramesPerSecond;
};

// The values of IVideoCapDeviceWin's framework arguments.
inline constexpr uint32_t kFrameworkDirectShow = 0;
inline constexpr uint32_t kFrameworkMediaFoundation = 1;

// One camera. Names are UTF-8: *pulLen gives the capacity of szName and receives the bytes written including the
// terminator, the size needed when szName is null, or 0 when the buffer is too small.
class IVideoCapDevice : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoCapDevice> kIid{"7981FFEF-08D1-4EF5-8D54-4E4F1E0FA329"};

    // The name to show to the user.
    virtual KvResult GetReadableName(char* szName, uint32_t* pulLen) = 0;
    // Count ulIndex up from 0 until kFailed. The first call opens the camera to ask it.
    virtual KvResult GetCapabilities(uint32_t ulIndex, VideoCapCapability* pCapability) = 0;
    // The device path, which stays the same from one run to the next.
    virtual KvResult GetUniqueString(char* szName, uint32_t* pulLen) = 0;
    // kOk when a path from IVideoCapDeviceNotificationObserver names this camera, kNothingDone when it does not.
    virtual KvResult IsItMe(const wchar_t* szDevicePath) = 0;
    // The value 1 when the camera has property pages, 0 when it has none, kFailed when it cannot be opened.
    virtual KvResult CanShowProperties() = 0;
    // Shows the property pages and blocks until the user closes them. A null caption gives the camera's own name.
    virtual KvResult ShowProperties(const char* szCaption, uint32_t ulReserved, WindowHandle hParent) = 0;
    // 0 for an ordinary camera, 2 for a known HD camera, 1 and 3 for particular conference cameras.
    virtual KvResult GetCameraLevel(uint32_t* pulLevel) = 0;
    // kFailed when this is no USB camera. Either pointer may be null.
    virtual KvResult GetUsbVidPid(uint32_t* pulVid, uint32_t* pulPid) = 0;
    // Always gives 0.
    virtual KvResult GetReservedValue(uint32_t* pulValue) = 0;
};

// Query a device for this to learn or change the Windows framework through which it is reached.
class IVideoCapDeviceWin : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoCapDeviceWin> kIid{"CEB2B93E-CB0E-4AC2-9DAF-6C9F0BD469DE"};

    virtual KvResult GetDeviceFramework(uint32_t* pulFramework) = 0;
    // The same camera through the wanted framework. Slow: it lists all cameras again.
    virtual KvResult ConvertToDevice(const uint32_t* pulFramework, IVideoCapDevice** ppDevice) = 0;
};

// The cameras that were present when the maker was created, best first.
class IVideoCapDeviceMaker : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoCapDeviceMaker> kIid{"7CADD41F-80B8-45CF-BD01-C59069C4A26D"};

    // kFailed past the last device.
    virtual KvResult GetDevice(uint32_t ulIndex, IVideoCapDevice** ppDevice) = 0;
    virtual KvResult GetDeviceNumber(uint32_t* pulCount) = 0;
};

enum VideoCapDeviceChange : uint32_t
{
    VideoCapDeviceChange_Added = 0,
    VideoCapDeviceChange_Removed = 1,
};

// Implemented by the creator of a device notifier (GContent::CreateVideoCapDevicesNotifier).
class IVideoCapDeviceNotificationObserver
{
public:
    // Called from the message loop of the thread that created the notifier, which may be released from inside the
    // call. The result is ignored.
    virtual KvResult OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change) = 0;

protected:
    ~IVideoCapDeviceNotificationObserver() = default;
};

} // namespace vantu
