#pragma once

#include "vantu/video_frame.h"
#include "video/video_process.h"

namespace vantu {

// How a coordinator brings the valid region of a 4:2:0 picture within a consumer's limit.
struct Reduction
{
    bool bScaled;       // Otherwise cutting the region out is enough.
    VideoRegion source; // What to read. It starts at an even corner, so that the planes stay aligned.
    VideoSize size;     // Of the new picture: even, and empty when nothing fits the limit.
    VideoRegion valid;  // In the new picture.
};

// Real is the precision of the scaled size. The video coordinator works in float and the sharing one in double, which
// can come out two pixels smaller.
template <class Real>
Reduction PlanReduction(const VideoRegion& valid, VideoSize limit);

// Cuts or scales the whole picture's source region into dst, which has the planned size. A failure is traced.
[[nodiscard]] bool ApplyReduction(const TraceSite& site, CVideoProcess& process, const Reduction& plan,
                                  const PictureView& whole, const PictureView& dst);

} // namespace vantu
