#pragma once

#include "render/common/operation_trace.h"
#include "video/video_process.h"

namespace vantu {

// The CPU colour conversions that an owner lends to its render objects: I444, I420, YUYV, UYVY and NV12 to the four
// RGB layouts, and I420 to YUYV and UYVY. Used under the owner's lock.
class CCscHelper
{
public:
    explicit CCscHelper(const TraceOwner& owner) : m_owner(owner) {}

    // A failure is only traced, and leaves dst as it was.
    void Convert(const PictureView& src, const PictureView& dst);
    // Lets go of the codec library until the next conversion.
    void Uninit() { m_process.Uninit(); }

    // "i420_to_bgr_x8r8g8b8" and so on.
    static OperationName NameOf(ColorSpace from, ColorSpace to);

private:
    TraceOwner m_owner;
    CVideoProcess m_process;
};

} // namespace vantu
