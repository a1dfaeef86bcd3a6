// Pictures to feed in and to expect, made without any of the engine's pixel code.
#pragma once

#include "core/ref_ptr.h"
#include "render/common/raw_desc.h"
#include "vantu/video_frame.h"

#include <string>
#include <vector>

namespace vantu {

using Rgb = uint32_t; // 0xRRGGBB

constexpr Rgb kAnyColor = 0xFFFFFFFF; // In an expected image: not compared.
constexpr Rgb kRed = 0xD02020;
constexpr Rgb kGreen = 0x20C040;
constexpr Rgb kBlue = 0x2040D0;
constexpr Rgb kYellow = 0xE0D030;
constexpr Rgb kCyan = 0x30C0D0;
constexpr Rgb kMagenta = 0xC030B0;

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Image() = default;
    Image(VantuSize size, Rgb color) : width(size.width), height(size.height), pixels(size_t(width) * height, color) {}
    // Six colours in three columns and two rows, so that every rotation and mirroring looks different.
    static Image Bars(VantuSize size);
    static Image GreyNoise(VantuSize size);

    VantuSize Size() const { return {width, height}; }
    Rgb& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    Rgb At(int x, int y) const { return pixels[size_t(y) * width + x]; }

    // All three clip. Draw scales by repeating and dropping pixels.
    Image& Fill(const VantuRect& rect, Rgb color);
    Image& Draw(const VantuRect& rect, const Image& source, uint8_t alpha = UINT8_MAX);
    Image& Ignore(const VantuRect& rect) { return Fill(rect, kAnyColor); }

    Image Cropped(const VantuRect& rect) const;
    Image Scaled(VantuSize size) const;
    Image Turned(int nDegreesClockwise) const;
    Image Mirrored(bool bXAxis, bool bYAxis) const;

    void SaveAsBmp(const std::string& strPath) const;
};

struct Tolerance
{
    int nChannel = 4;
    int nEdge = 0; // Pixels this near to a change of colour in the expected image are not compared.
};

// Empty when they agree, otherwise a description of the first difference.
std::string Difference(const Image& actual, const Image& expected, Tolerance tolerance);

// Limited-range BT.601.
Rgb RgbOfYuv(int y, int u, int v);

// An image in one of the frame layouts. Subsampled chroma is that of each block's first pixel.
class CRawImage
{
public:
    CRawImage(const Image& image, RawBufferType type, bool bBottomUp = false);

    // Its region is the whole picture.
    RawDesc Desc() const;
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    RawDesc m_desc;
    std::vector<uint8_t> m_bytes;
};

// For I420, YV12, NV12, YUY2, UYVY, both BGR24 types and BGRA.
RefPtr<IVideoFrame> MakeFrameOf(const Image& image, VideoType videotype, const VantuRect& validRegion = {},
                                uint32_t ulRotation = 0);

} // namespace vantu
