// Where DirectShow or Media Foundation is chosen. The calling thread must have COM initialised.
#pragma once

#include "vantu/video_capturer.h"

namespace vantu {

class CVideoCapDeviceMaker
{
public:
    // DirectShow's list whenever DirectShow works, even with no camera; else Media Foundation's; else an empty one.
    [[nodiscard]] static KvResult CreateInstance2(IVideoCapDeviceMaker** ppMaker);
};

class CVideoCapturer
{
public:
    // The capturer of the device's own framework. A null format leaves the choice to the device.
    [[nodiscard]] static KvResult CreateInstance(IVideoCapDevice* pDevice, const VideoFormat* pFormat,
                                                 float fFramesPerSecond, IVideoFrameAllocator* pAllocator,
                                                 IVideoCapturer** ppCapturer);
};

} // namespace vantu
