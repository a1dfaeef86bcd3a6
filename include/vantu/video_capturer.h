// A running camera (GContent::CreateVideoCapturer) and the interfaces that it can be queried for.
#pragma once

#include "vantu/base.h"
#include "vantu/capture_device.h"
#include "vantu/video_frame.h"

namespace vantu {

// Delivers the camera's pictures to the connected input, on the camera's own thread. Like the devices, it may be called
// from any thread that has COM initialised (GContent::InitThreadContext), and so may the interfaces below.
class IVideoCapturer : public IVideoOutput
{
public:
    static constexpr InterfaceId<IVideoCapturer> kIid{"C9EA3628-458A-4180-A3F1-4FA05769B0D9"};

    virtual KvResult Start() = 0;
    // Waits for a delivery in progress, so it must not be called from inside one.
    virtual KvResult Stop() = 0;
    // What the delivered frames look like: an MJPG camera reports I420. One of the pointers may be null.
    virtual KvResult GetOutputVideoFormat(VideoFormat* pFormat, float* pfFramesPerSecond) = 0;
    virtual KvResult GetCurrentCapDevice(IVideoCapDevice** ppDevice) = 0;
};

// Cropping modes. Any other value crops nothing.
inline constexpr int32_t kCroppingNone = 0;
inline constexpr int32_t kCropping4To3 = 1;
inline constexpr int32_t kCropping16To9 = 2;

// Narrows the valid region of every frame to the largest centred rectangle of one aspect ratio.
class IVideoCapCropping : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoCapCropping> kIid{"6099C778-4C59-4BA9-9C37-2F1160C0A540"};

    // Takes effect with the next frame.
    virtual KvResult SetCroppingMode(int32_t nMode) = 0;
    virtual KvResult GetCroppingMode(int32_t* pnMode) = 0;
};

// Rotation modes. Any other value rotates nothing.
inline constexpr int32_t kRotationModeNone = 0;
inline constexpr int32_t kRotationMode90 = 1;
inline constexpr int32_t kRotationMode180 = 2;
inline constexpr int32_t kRotationMode270 = 3;

// Marks every frame as rotated; the elements downstream turn the pixels.
class IVideoCapRotation : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoCapRotation> kIid{"C9CA015E-CCD5-425E-A39A-CAB8610ED85F"};

    // Takes effect with the next frame.
    virtual KvResult SetRotationMode(int32_t nMode) = 0;
    virtual KvResult GetRotationMode(int32_t* pnMode) = 0;
};

// Chooses among the analog video connectors of a capture card. Only DirectShow capturers of such cards offer it.
// Names follow the convention of IVideoCapDevice; the only output is number 0.
class IVideoCrossBar : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoCrossBar> kIid{"8D6E256F-1FC5-4BDF-987C-FB1D1360D0C0"};

    // Count ulIndex up from 0 until kFailed.
    virtual KvResult GetCrossBarInput(uint32_t ulIndex, char* szName, uint32_t* pulLen) = 0;
    virtual KvResult GetCrossBarOutput(uint32_t ulIndex, char* szName, uint32_t* pulLen) = 0;
    virtual KvResult ConnectCrossBar(uint32_t ulInput, uint32_t ulOutput) = 0;
    // kNothingDone when no input is routed to the output.
    virtual KvResult GetCrossBarConnectedTo(uint32_t* pulInput, uint32_t* pulOutput) = 0;
};

} // namespace vantu
