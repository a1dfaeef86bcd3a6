// The checks that a consumer makes before it reads a frame. A refusal is traced as an error of the given site, and the
// consumer answers kInvalidArgument.
#pragma once

#include "core/frames/pixel_layout.h"
#include "core/trace.h"

#include <initializer_list>
#include <optional>

namespace vantu {

// The video or sharing types that a consumer takes.
template <class Type>
class TypeSet
{
public:
    constexpr TypeSet(std::initializer_list<Type> types)
    {
        for (const Type type : types)
            m_ulBits |= 1U << type;
    }
    constexpr bool Contains(Type type) const { return type < 32 && (m_ulBits & (1U << type)) != 0; }

private:
    uint32_t m_ulBits = 0;
};
using VideoTypeSet = TypeSet<VideoType>;
using ASTypeSet = TypeSet<ASType>;

// What a frame's getters say. The data lasts as long as the frame is held.
struct FrameView
{
    VideoFormat format;
    uint8_t* pData;
    uint32_t ulLength;
    VideoRegion region; // As the frame gives it: possibly empty.
    uint32_t ulRotation;

    // The part that holds content.
    VideoRegion Content() const
    {
        return IsEmpty(region) ? VideoRegion{0, 0, format.ulWidth, format.ulHeight} : region;
    }

    // The planes at the content's top left corner. Only for types with a fixed layout.
    Planes<uint8_t> ContentPlanes() const
    {
        const VideoRegion content = Content();
        return LocatePlanes(*LayoutOf(format.videotype), pData, format.ulWidth, format.ulHeight, content.ulX,
                            content.ulY);
    }
};

// Refuses a null frame, a failing getter, no data, data shorter than the format needs, a size of zero and a region that
// reaches beyond the picture. It takes any type and any alignment.
std::optional<FrameView> ReadFrame(const TraceSite& site, IVideoFrame* pFrame);

// Refuses a size, or a region, that would split chroma samples. Only for types with a fixed layout.
[[nodiscard]] bool CheckEvenSize(const TraceSite& site, const VideoFormat& format,
                                 const char* szPlanarTypes = "I420 YV12 NV12");
[[nodiscard]] bool CheckEvenRegion(const TraceSite& site, VideoType videotype, const VideoRegion& region);

struct FrameRules
{
    VideoTypeSet types;
    const char* szRefusal; // What the trace calls any other type: "unknown" or "unsupported".
};

// ReadFrame, then the type, the region's alignment and the size's.
std::optional<FrameView> CheckFrame(const TraceSite& site, IVideoFrame* pFrame, const FrameRules& rules);

inline VideoFrameExtraInfo ExtraOrDefault(const VideoFrameExtraInfo* pExtra)
{
    return pExtra ? *pExtra : VideoFrameExtraInfo{};
}

} // namespace vantu
