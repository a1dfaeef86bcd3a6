// What the filters of the camera chain can read.
#pragma once

#include "video/frame_picture.h"
#include "video/geometry.h"

namespace vantu {

struct CameraFrame
{
    PictureView content;
    uint32_t ulRotation;
};

// Refuses and traces a frame that cannot be read safely, and the types that no camera filter takes: RGBA and MJPG.
inline std::optional<CameraFrame> ReadCameraFrame(const TraceSite& site, IVideoFrame* pFrame)
{
    const std::optional<FrameView> frame = ReadFrame(site, pFrame);
    if (!frame)
        return std::nullopt;

    const std::optional<PictureView> content = ContentOf(*frame);
    if (!content || content->space == ColorSpace::kRGBA) {
        site.Error("unknown videotype! vt = %d.", frame->format.videotype);
        return std::nullopt;
    }
    if (!CheckEvenSize(site, frame->format))
        return std::nullopt;
    return CameraFrame{*content, frame->ulRotation};
}

// Without an odd last column or row, which 4:2:0 cannot hold.
inline PictureView EvenPart(const PictureView& picture)
{
    return picture.Crop(0, 0, EvenDown(picture.ulWidth), EvenDown(picture.ulHeight));
}

// Such a frame stands for a picture that is not in its buffer.
inline bool HasUserValue(IVideoFrame& frame)
{
    uint32_t ulValue = 0;
    (void)frame.GetUserData(&ulValue); // it fails only for a null pointer
    return ulValue != 0;
}

} // namespace vantu
