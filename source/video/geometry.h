// Where pictures go when they are turned or fitted.
#pragma once

#include "vantu/video_frame.h"

namespace vantu {

constexpr uint32_t EvenDown(uint32_t ulValue)
{
    return ulValue & ~1U;
}

constexpr uint32_t EvenUp(uint32_t ulValue)
{
    return EvenDown(ulValue + 1);
}

constexpr VideoSize SizeOf(const VideoRegion& region)
{
    return {region.ulWidth, region.ulHeight};
}

constexpr VideoRegion WholeOf(VideoSize size)
{
    return {0, 0, size.ulWidth, size.ulHeight};
}

constexpr bool Fits(VideoSize size, VideoSize limit)
{
    return size.ulWidth <= limit.ulWidth && size.ulHeight <= limit.ulHeight;
}

constexpr float AspectOf(VideoSize size)
{
    return float(size.ulWidth) / float(size.ulHeight);
}

// Toward zero. What no picture could reach is clamped so that a few results can still be added; a NaN gives 0.
int32_t TruncateToPixel(double dValue);
// The same for a length, which is not negative and may not exceed the limit.
uint32_t TruncateUpTo(double dValue, uint32_t ulLimit);

// What becomes of a picture's size, and of a region in it, when the picture is turned clockwise. Angles other than 90,
// 180 and 270 change nothing.
VideoSize RotateSize(VideoSize size, uint32_t ulDegrees);
VideoRegion RotateRect(const VideoRegion& region, uint32_t ulDegrees, VideoSize pictureSize);

// The largest rectangle of that aspect, centred in the outer one; the outer one itself when the aspects nearly agree.
VideoRegion FitRectToAspect(const VideoRegion& outer, VideoSize aspect);

} // namespace vantu
