#include "windows/dscapture/video_subtype.h"

namespace vantu {
namespace {

struct Subtype
{
    GUID guid;
    VideoType videotype;
};

constexpr GUID kSubtypeRgb24{0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

constexpr Subtype kSubtypes[] = {
    {kSubtypeRgb24, vtBGR24VFlip},   {kSubtypeI420, vtI420},          {FourCcSubtype("IYUV"), vtI420},
    {FourCcSubtype("YV12"), vtYV12}, {FourCcSubtype("YUY2"), vtYUY2}, {FourCcSubtype("UYVY"), vtUYVY},
    {FourCcSubtype("NV12"), vtNV12}, {FourCcSubtype("MJPG"), vtMJPG},
};

} // namespace

VideoType VideoTypeOf(const GUID& subtype, LONG lHeight)
{
    for (const Subtype& known : kSubtypes) {
        if (known.guid == subtype)
            return known.videotype == vtBGR24VFlip && lHeight < 0 ? vtBGR24 : known.videotype;
    }
    return vtNone;
}

std::vector<GUID> SubtypesOf(VideoType videotype)
{
    const VideoType listed = videotype == vtBGR24 ? vtBGR24VFlip : videotype;
    std::vector<GUID> subtypes;
    for (const Subtype& known : kSubtypes) {
        if (listed == vtNone ? known.videotype != vtMJPG : known.videotype == listed)
            subtypes.push_back(known.guid);
    }
    return subtypes;
}

LONG SignedHeight(const VideoFormat& format)
{
    const auto lHeight = static_cast<LONG>(format.ulHeight);
    return format.videotype == vtBGR24 ? -lHeight : lHeight;
}

float FrameRateOf(REFERENCE_TIME timePerFrame)
{
    const REFERENCE_TIME interval = timePerFrame > 0 ? timePerFrame : kDefaultTimePerFrame;
    return static_cast<float>(static_cast<double>(kTimeUnitsPerSecond) / static_cast<double>(interval));
}

} // namespace vantu
