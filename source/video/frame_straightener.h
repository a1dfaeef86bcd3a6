#pragma once

#include "video/frame_picture.h"
#include "video/video_process.h"

namespace vantu {

// A whole picture, and the part of it that holds content.
struct RegionPicture
{
    PictureView whole;
    VideoRegion region;

    // For a frame whose type has a fixed layout.
    static RegionPicture Of(const FrameView& frame) { return {*PictureOf(frame.format, frame.pData), frame.Content()}; }
    PictureView Content() const { return Crop(whole, region); }
};

// Makes upright I420 of the frames that the reshaper, the effector and the mixer take. Converted and turned pictures
// are padded to multiples of 16; they lie in work buffers and last until the next frame. Failures are traced in the
// owner's name.
class CFrameStraightener
{
public:
    CFrameStraightener(const void* pOwner, const char* szClass, CVideoProcess& process)
        : m_pOwner(pOwner), m_szClass(szClass), m_process(process)
    {}

    // BGR24 becomes I420; I420 stays as it is.
    std::optional<RegionPicture> DoConvert(const RegionPicture& source);
    // An I420 picture that needs no turning stays as it is.
    std::optional<RegionPicture> DoRotate(const RegionPicture& source, uint32_t ulDegrees);

    // For an owner that wants the upright picture in memory of its own, of UprightSize.
    static VideoSize UprightSize(const RegionPicture& source, uint32_t ulDegrees);
    static VideoRegion UprightRegion(const RegionPicture& source, uint32_t ulDegrees);
    [[nodiscard]] bool RotateInto(const RegionPicture& source, uint32_t ulDegrees, const PictureView& dst);

    void FreeBuffers();

private:
    static constexpr uint32_t kAlignment = 16;

    static VideoSize PaddedSize(const PictureView& picture);
    std::optional<PictureView> Expand(const PictureView& picture);
    TraceSite Site(const char* szOperation) const { return {m_pOwner, m_szClass, szOperation}; }

    const void* const m_pOwner;
    const char* const m_szClass;
    CVideoProcess& m_process;
    CHeapMem m_memPadded{kAlignment}; // A converted picture is padded already, so it never needs this buffer twice.
    CHeapMem m_memRotated{kAlignment};
};

} // namespace vantu
