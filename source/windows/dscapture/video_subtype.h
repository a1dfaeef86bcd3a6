// The subtypes of DirectShow that the engine understands. Media Foundation shares all of them but RGB24.
#pragma once

#include <vector>

#include "vantu/video_frame.h"
#include "windows/dscapture/base/media_type.h"

namespace vantu {

// vtNone for an unknown subtype. The sign of the height tells the two row orders of RGB24 apart.
VideoType VideoTypeOf(const GUID& subtype, LONG lHeight = 0);

// The subtypes that stand for a video type; for vtNone, all that are not compressed.
std::vector<GUID> SubtypesOf(VideoType videotype);

// The height as a bitmap header gives it.
LONG SignedHeight(const VideoFormat& format);

inline VideoFormat VideoFormatOf(const GUID& subtype, LONG lWidth, LONG lHeight)
{
    return {VideoTypeOf(subtype, lHeight), static_cast<uint32_t>(lWidth), static_cast<uint32_t>(llabs(lHeight))};
}

// A time per frame of 0 counts as 30 pictures a second.
float FrameRateOf(REFERENCE_TIME timePerFrame);

} // namespace vantu
