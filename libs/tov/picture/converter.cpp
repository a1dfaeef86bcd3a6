/*
 * Converts pictures between pixel formats with libyuv, through a table of direct conversions.
 * Convert splits off an odd last column or row; ConvertEven handles even sizes, either in one call
 * or through small bands of BGRA; ConvertPadded enlarges a part to even size in buffers, has
 * ConvertEven convert it and copies the result back. The buffers are members that calls reuse, so
 * one converter must not serve two threads at once.
 */
#include "tov/picture/converter.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace vantu::codec {
namespace {

// Few enough rows of BGRA to stay in the cache between the two steps of a conversion.
constexpr int kBandRows = 8;
// An odd last column or row, with the pair before it whose chroma it shares.
constexpr int kOddEdge = 3;

using ConvertFunction = void (*)(const Picture& source, const Picture& destination);

// Builds a flat tuple by recursion, the first plane leftmost: three planes give data and stride of
// plane 0, then of 1, then of 2.
template <int kPlanes>
auto PlaneArguments(const Picture& picture)
{
    const auto last = std::tuple(picture[kPlanes - 1].data, picture[kPlanes - 1].stride);
    if constexpr (kPlanes == 1)
        return last;
    else
        return std::tuple_cat(PlaneArguments<kPlanes - 1>(picture), last);
}

// libyuv takes a pointer and a stride for every plane of the source, the same for the destination, and the size.
template <auto kFunction, int kSourcePlanes, int kDestinationPlanes>
void Libyuv(const Picture& source, const Picture& destination)
{
    // Each instance has the plain signature of ConvertFunction, whatever libyuv's function takes,
    // which lets them all share one table. From I420 to BGRA the call gets 6 + 2 + 2 = 10
    // arguments.
    std::apply(kFunction,
               std::tuple_cat(PlaneArguments<kSourcePlanes>(source), PlaneArguments<kDestinationPlanes>(destination),
                              std::tuple(source.width, source.height)));
}

void Rgba4444ToBgra(const Picture& source, const Picture& destination)
{
    // Multiplying by 0x11 repeats the four bits, so 0x8 becomes 0x88 and 0xF becomes 0xFF, and the
    // full range is reached.
    constexpr int kNibbleToByte = 0x11;
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* pIn = source[0].Row(y);
        uint8_t* pOut = destination[0].Row(y);
        for (int x = 0; x < source.width; ++x, pIn += 2, pOut += 4) {
            // The first byte holds blue above alpha and the second red above green, while the
            // output order is blue, green, red, alpha.
            pOut[0] = (pIn[0] >> 4) * kNibbleToByte;
            pOut[1] = (pIn[1] & 0xF) * kNibbleToByte;
            pOut[2] = (pIn[1] >> 4) * kNibbleToByte;
            pOut[3] = (pIn[0] & 0xF) * kNibbleToByte;
        }
    }
}

void BgraToRgbPlanar(const Picture& source, const Picture& rgb)
{
    // The null plane stands for alpha, which is dropped.
    libyuv::SplitARGBPlane(source[0].data, source[0].stride, rgb[0].data, rgb[0].stride, rgb[1].data, rgb[1].stride,
                           rgb[2].data, rgb[2].stride, nullptr, 0, source.width, source.height);
}

void RgbPlanarToBgra(const Picture& rgb, const Picture& destination)
{
    // Without an alpha plane, libyuv makes the pixels opaque.
    libyuv::MergeARGBPlane(rgb[0].data, rgb[0].stride, rgb[1].data, rgb[1].stride, rgb[2].data, rgb[2].stride, nullptr,
                           0, destination[0].data, destination[0].stride, rgb.width, rgb.height);
}

// A table row. Its function expects two pictures of the same even size, in exactly these formats.
struct Conversion
{
    tovFormat from;
    tovFormat to;
    ConvertFunction function;
};

// libyuv names RGB formats as little-endian words: its ARGB is our BGRA, its RGB24 our BGR24 and its RAW our RGB24.
constexpr Conversion kConversions[] = {
    {VIDEOFMT_YUYV, VIDEOFMT_I420, Libyuv<libyuv::YUY2ToI420, 1, 3>},
    {VIDEOFMT_UYVY, VIDEOFMT_I420, Libyuv<libyuv::UYVYToI420, 1, 3>},
    {VIDEOFMT_NV12, VIDEOFMT_I420, Libyuv<libyuv::NV12ToI420, 2, 3>},
    {VIDEOFMT_NV21, VIDEOFMT_I420, Libyuv<libyuv::NV21ToI420, 2, 3>},
    {VIDEOFMT_BGR24, VIDEOFMT_I420, Libyuv<libyuv::RGB24ToI420, 1, 3>},
    {VIDEOFMT_RGB24, VIDEOFMT_I420, Libyuv<libyuv::RAWToI420, 1, 3>},
    {VIDEOFMT_RGB565, VIDEOFMT_I420, Libyuv<libyuv::RGB565ToI420, 1, 3>},
    {VIDEOFMT_BGRA, VIDEOFMT_I420, Libyuv<libyuv::ARGBToI420, 1, 3>},
    {VIDEOFMT_RGBA, VIDEOFMT_I420, Libyuv<libyuv::ABGRToI420, 1, 3>},

    {VIDEOFMT_I420, VIDEOFMT_BGRA, Libyuv<libyuv::I420ToARGB, 3, 1>},
    {VIDEOFMT_I444, VIDEOFMT_BGRA, Libyuv<libyuv::I444ToARGB, 3, 1>},
    {VIDEOFMT_YUYV, VIDEOFMT_BGRA, Libyuv<libyuv::YUY2ToARGB, 1, 1>},
    {VIDEOFMT_UYVY, VIDEOFMT_BGRA, Libyuv<libyuv::UYVYToARGB, 1, 1>},
    {VIDEOFMT_NV12, VIDEOFMT_BGRA, Libyuv<libyuv::NV12ToARGB, 2, 1>},
    {VIDEOFMT_NV21, VIDEOFMT_BGRA, Libyuv<libyuv::NV21ToARGB, 2, 1>},
    {VIDEOFMT_BGR24, VIDEOFMT_BGRA, Libyuv<libyuv::RGB24ToARGB, 1, 1>},
    {VIDEOFMT_RGB24, VIDEOFMT_BGRA, Libyuv<libyuv::RAWToARGB, 1, 1>},
    {VIDEOFMT_RGBA4444, VIDEOFMT_BGRA, Rgba4444ToBgra},
    {VIDEOFMT_RGBPlanar, VIDEOFMT_BGRA, RgbPlanarToBgra},

    {VIDEOFMT_BGRA, VIDEOFMT_BGR24, Libyuv<libyuv::ARGBToRGB24, 1, 1>},
    {VIDEOFMT_BGRA, VIDEOFMT_BGR555, Libyuv<libyuv::ARGBToARGB1555, 1, 1>},
    {VIDEOFMT_BGRA, VIDEOFMT_BGR565, Libyuv<libyuv::ARGBToRGB565, 1, 1>},
    {VIDEOFMT_BGRA, VIDEOFMT_RGBPlanar, BgraToRgbPlanar},

    {VIDEOFMT_I420, VIDEOFMT_BGR24, Libyuv<libyuv::I420ToRGB24, 3, 1>},
    {VIDEOFMT_I420, VIDEOFMT_BGR555, Libyuv<libyuv::I420ToARGB1555, 3, 1>},
    {VIDEOFMT_I420, VIDEOFMT_BGR565, Libyuv<libyuv::I420ToRGB565, 3, 1>},
    {VIDEOFMT_I420, VIDEOFMT_YUYV, Libyuv<libyuv::I420ToYUY2, 3, 1>},
    {VIDEOFMT_I420, VIDEOFMT_UYVY, Libyuv<libyuv::I420ToUYVY, 3, 1>},
    {VIDEOFMT_I444, VIDEOFMT_BGR24, Libyuv<libyuv::I444ToRGB24, 3, 1>},
    {VIDEOFMT_NV12, VIDEOFMT_BGR24, Libyuv<libyuv::NV12ToRGB24, 2, 1>},
    {VIDEOFMT_NV12, VIDEOFMT_BGR565, Libyuv<libyuv::NV12ToRGB565, 2, 1>},
};

// Null means that there is no direct way, not that the conversion is impossible: ConvertEven then
// tries two steps.
ConvertFunction FindConversion(tovFormat from, tovFormat to)
{
    if (from == to)
        return CopyPicture;
    for (const Conversion& conversion : kConversions) {
        if (conversion.from == from && conversion.to == to)
            return conversion.function;
    }
    return nullptr;
}

// Copies a plane of an odd-sized picture into that of the next even size. The padding repeats what lies two bytes
// back in interleaved chroma, four in packed 4:2:2 and one in planar chroma; its luma and RGB are never used.
void PadPlane(const Plane& source, const Plane& padded, int period)
{
    // The fill is what remains where there is nothing to repeat: for a chroma plane that is empty
    // because a side is a single pixel, and for the first bytes of a row shorter than the period.
    FillPlane(padded, kNeutralChroma);
    if (source.Empty())
        return;
    for (int y = 0; y < padded.height; ++y) {
        uint8_t* pRow = padded.Row(y);
        // Rows past the end repeat the last one.
        memcpy(pRow, source.Row(std::min(y, source.height - 1)), source.width);
        // Starting no earlier than the period keeps x - period from going negative. An NV12 chroma
        // row of a picture 3 wide has 2 bytes; padded to 4 with a period of 2, bytes 2 and 3
        // repeat 0 and 1.
        for (int x = std::max(source.width, period); x < padded.width; ++x)
            pRow[x] = pRow[x - period];
    }
}

} // namespace

// libyuv rounds the size of chroma planes up where we round it down, so it only ever sees even sizes.
tovResult CConverter::Convert(const Picture& source, const Picture& destination)
{
    if (!source.SameSize(destination))
        return Code_InvalidArgument;

    const int width = source.width;
    const int height = source.height;
    // Below two pixels there is no even part and no pair to take chroma from, so the whole picture
    // is padded.
    if (width < 2 || height < 2)
        return ConvertPadded(source, destination);

    const auto part = [&](auto convert, int x, int y, int partWidth, int partHeight) {
        return (this->*convert)(source.Crop(x, y, partWidth, partHeight),
                                destination.Crop(x, y, partWidth, partHeight));
    };
    // For 7 x 5 this does 6 x 4. Then columns 4 to 6 are done over all five rows, and rows 2 to 4
    // over all seven columns. The strips start at even positions, as shared chroma requires, and
    // overwrite the pixels that overlap.
    tovResult result = part(&CConverter::ConvertEven, 0, 0, width & ~1, height & ~1);
    // An odd width is at least 3 here, so the strip never starts left of the picture.
    if (result == Code_Ok && width % 2)
        result = part(&CConverter::ConvertPadded, width - kOddEdge, 0, kOddEdge, height);
    if (result == Code_Ok && height % 2)
        result = part(&CConverter::ConvertPadded, 0, height - kOddEdge, width, kOddEdge);
    return result;
}

tovResult CConverter::ConvertEven(const Picture& source, const Picture& destination)
{
    if (const ConvertFunction direct = FindConversion(source.format, destination.format)) {
        direct(source, destination);
        return Code_Ok;
    }

    const ConvertFunction toBgra = FindConversion(source.format, VIDEOFMT_BGRA);
    const ConvertFunction fromBgra = FindConversion(VIDEOFMT_BGRA, destination.format);
    // If either format is BGRA already, the detour cannot help, as one half of it is the lookup
    // that just failed. From I444 to BGR565, for instance, both halves exist.
    if (!toBgra || !fromBgra)
        return Code_Unsupported;
    const auto band = m_band.GetPicture(VIDEOFMT_BGRA, source.width, kBandRows);
    if (!band)
        return Code_OutOfMemory;

    // Bands of eight rows start on even rows, so none splits a pair that shares chroma. The last
    // may be shorter, but is even too: 1078 rows make 134 bands and one of 6.
    for (int y = 0; y < source.height; y += kBandRows) {
        const int rows = std::min(kBandRows, source.height - y);
        const Picture bgra = band->Crop(0, 0, source.width, rows);
        toBgra(source.Crop(0, y, source.width, rows), bgra);
        fromBgra(bgra, destination.Crop(0, y, source.width, rows));
    }
    return Code_Ok;
}

tovResult CConverter::ConvertPadded(const Picture& source, const Picture& destination)
{
    // Rounds up to even: 3 becomes 4, and 4 stays 4.
    const int width = (source.width + 1) & ~1;
    const int height = (source.height + 1) & ~1;
    const auto paddedSource = m_paddedSource.GetPicture(source.format, width, height);
    const auto paddedDestination = m_paddedDestination.GetPicture(destination.format, width, height);
    if (!paddedSource || !paddedDestination)
        return Code_OutOfMemory;

    for (int i = 0; i < kTovMaxPlanes; ++i) {
        // This is the period for PadPlane, from plane widths in bytes. At a width of 4, YUYV gives
        // 8 * 2 / 4 = 4, NV12 chroma 4 * 2 / 4 = 2 and I420 chroma 2 * 2 / 4 = 1.
        const int bytesPerPixelPair = (*paddedSource)[i].width * 2 / width;
        PadPlane(source[i], (*paddedSource)[i], bytesPerPixelPair);
    }
    const tovResult result = ConvertEven(*paddedSource, *paddedDestination);
    // The padded picture can be larger than the destination, so the copy has to go by the
    // destination's size.
    if (result == Code_Ok)
        CopyPicture(*paddedDestination, destination);
    return result;
}

} // namespace vantu::codec
