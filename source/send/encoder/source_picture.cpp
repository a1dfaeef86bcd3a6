/*
 * Translates frames into the codec's picture record and works out which parts of a shared screen
 * changed. The record points into the frame's memory, so the frame must outlive the call that
 * encodes it. Types that the codec lacks end in an empty optional before any plane is located.
 */
#include "send/encoder/source_picture.h"

#include <algorithm>

namespace vantu {
namespace {

// Several types share one codec format, such as I420 with YV12 or BGR24 with its flipped form.
// What tells them apart must come from the plane pointers and strides that Describe fills in.
std::optional<tovFormat> CodecFormat(VideoType videotype)
{
    switch (videotype) {
    case vtI420:
    case vtYV12: return VIDEOFMT_I420;
    case vtNV12: return VIDEOFMT_NV12;
    case vtNV21: return VIDEOFMT_NV21;
    case vtYUY2: return VIDEOFMT_YUYV;
    case vtUYVY: return VIDEOFMT_UYVY;
    case vtBGR24:
    case vtBGR24VFlip: return VIDEOFMT_BGR24;
    case vtRGB24:
    case vtRGB24VFlip: return VIDEOFMT_RGB24;
    case vtBGRA: return VIDEOFMT_BGRA;
    default: return std::nullopt;
    }
}

std::optional<tovFormat> CodecFormat(ASType astype)
{
    switch (astype) {
    case atI420: return VIDEOFMT_I420;
    case atBGR32:
    case atBGR32VFlip: return VIDEOFMT_BGRA;
    case atRGB32:
    case atRGB32VFlip: return VIDEOFMT_RGBA;
    default: return std::nullopt;
    }
}

tovRect ToRect(const VideoRegion& region)
{
    return {static_cast<int32_t>(region.ulX), static_cast<int32_t>(region.ulY), static_cast<int32_t>(region.ulWidth),
            static_cast<int32_t>(region.ulHeight)};
}

template <class Type>
std::optional<SourcePicture> Describe(Type type, const uint8_t* pData, tovSize size, const VideoRegion& region)
{
    const std::optional<tovFormat> format = CodecFormat(type);
    if (!format)
        return std::nullopt;

    // The codec has one record for sources and destinations; it does not write to a source.
    const PixelLayout& layout = *LayoutOf(type);
    const Planes<uint8_t> planes = LocatePlanes(layout, const_cast<uint8_t*>(pData), size.Width, size.Height);
    SourcePicture picture{.Size = size, .Rect = ToRect(region), .Format = *format};
    for (size_t i = 0; i < kMaxPlanes; ++i) {
        // Entries past the last plane repeat it: a two-plane layout fills entries 0 and 1, and any
        // later entry gets plane 1 again.
        const size_t nPlane = std::min<size_t>(i, layout.ulPlanes - 1);
        picture.Data[i] = planes.data[nPlane];
        picture.Stride[i] = planes.pitch[nPlane];
        picture.Length[i] = static_cast<uint32_t>(layout.PlaneSize(nPlane, size.Width, size.Height));
    }
    return picture;
}

} // namespace

std::optional<SourcePicture> MakeSourcePicture(const FrameView& frame)
{
    return Describe(frame.format.videotype, frame.pData, {frame.format.ulWidth, frame.format.ulHeight},
                    frame.Content());
}

std::optional<SourcePicture> MakeSourcePicture(const ASFrame& frame)
{
    return Describe(frame.format.astype, frame.data.data(), {frame.format.ulWidth, frame.format.ulHeight},
                    frame.rgnValid);
}

std::span<const tovRect> CChangedRegions::Of(const ASFrame& frame)
{
    const uint32_t ulWidth = frame.rgnValid.ulWidth;
    const uint32_t ulHeight = frame.rgnValid.ulHeight;
    m_regions.clear();
    // A frame with changes must be the direct successor, one without must be the same frame. After
    // 7, frame 8 with changes gives its own regions and 7 without changes gives none, while 8
    // without changes or 9 with some counts as changed all over. So does the first frame, as an
    // empty optional equals no id.
    if (m_lastFrameId != frame.ulId - (frame.changed.empty() ? 0 : 1)) {
        // Regions count from the corner of the valid content, hence the origin 0, 0.
        m_regions.push_back(ToRect({0, 0, ulWidth, ulHeight}));
        return m_regions;
    }

    for (const ASRgn& rgn : frame.changed) {
        // Tested first so that the unsigned subtractions cannot wrap. At a content width of 1920,
        // a region at x 1900 that is 100 wide is cut to 20, and one at x 1920 is dropped.
        if (rgn.ulX < ulWidth && rgn.ulY < ulHeight)
            m_regions.push_back(ToRect({rgn.ulX, rgn.ulY, std::min(rgn.ulWidth, ulWidth - rgn.ulX),
                                        std::min(rgn.ulHeight, ulHeight - rgn.ulY)}));
    }
    return m_regions;
}

} // namespace vantu
