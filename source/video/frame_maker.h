#pragma once

#include "core/ref_ptr.h"
#include "video/frame_picture.h"

namespace vantu {

// A frame that is fully described, and whose pixels are still to be drawn.
struct BlankFrame
{
    RefPtr<IVideoFrame> pFrame;
    PictureView picture;
};

// An element's frame allocator.
class CFrameMaker
{
public:
    // How the owner words the trace of a failed GetFrame.
    enum class Wording
    {
        kResultOnly,
        kSize,
        kUlSize,
        kBorrowedAllocator,
    };

    explicit CFrameMaker(Wording wording) : m_wording(wording) {}

    // Both trace what they refuse; the second also refuses buffers that are not aligned to 16 bytes.
    [[nodiscard]] bool Init(const TraceSite& site, IVideoFrameAllocator* pAllocator);
    [[nodiscard]] bool InitAligned(const TraceSite& site, IVideoFrameAllocator* pAllocator);

    // For a type with a fixed layout. A failure is traced; an empty picture is one.
    std::optional<BlankFrame> Make(const TraceSite& site, const VideoFormat& format, const VideoRegion& region = {},
                                   uint32_t ulRotation = 0) const;

private:
    void TraceFailure(const TraceSite& site, uint32_t ulSize, KvResult result) const;

    const Wording m_wording;
    RefPtr<IVideoFrameAllocator> m_pAllocator;
};

} // namespace vantu
