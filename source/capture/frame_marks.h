// Cropping and rotation at the camera touch no pixel: they mark the frame, and elements downstream do the work.
// The capturer's lock guards both modes.
#pragma once

#include <optional>

#include "vantu/video_capturer.h"

namespace vantu {

struct CVideoCapCropping
{
    // Narrows the frame's valid region to the largest centred rectangle of the mode's aspect ratio.
    void ApplyCropping(IVideoFrame* pFrame) const;
    // Nothing when the mode crops nothing or the source is too small. All sides and offsets are even.
    std::optional<VideoRegion> ComputeCropRect(const VideoRegion& source) const;

    int32_t m_videocapcroppingmode = kCroppingNone;
};

struct CVideoCapRotation
{
    void ApplyRotation(IVideoFrame* pFrame) const;

    int32_t m_videocaprotationmode = kRotationModeNone;
};

} // namespace vantu
