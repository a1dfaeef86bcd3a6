#include "render/support/image.h"

#include "core/os/system.h"
#include "support/frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace vantu {
namespace {

int Channel(Rgb color, int nIndex) // 0 is blue.
{
    return color >> 8 * nIndex & 0xFF;
}

uint8_t Rounded(double value)
{
    return uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

struct Yuv
{
    uint8_t y, u, v;
};

Yuv YuvOf(Rgb color)
{
    const double r = Channel(color, 2), g = Channel(color, 1), b = Channel(color, 0);
    return {Rounded(16 + 0.2568 * r + 0.5041 * g + 0.0979 * b), Rounded(128 - 0.1482 * r - 0.2910 * g + 0.4392 * b),
            Rounded(128 + 0.4392 * r - 0.3678 * g - 0.0714 * b)};
}

template <class PixelAt>
Image Generate(VantuSize size, PixelAt pixelAt)
{
    Image image(size, 0);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            image.At(x, y) = pixelAt(x, y);
    }
    return image;
}

bool IsNearEdge(const Image& image, int x, int y, int nRadius)
{
    for (int j = std::max(y - nRadius, 0); j <= std::min(y + nRadius, image.height - 1); ++j) {
        for (int i = std::max(x - nRadius, 0); i <= std::min(x + nRadius, image.width - 1); ++i) {
            if (image.At(i, j) != image.At(x, y))
                return true;
        }
    }
    return false;
}

// Appends the chosen components of every stepX-th pixel in every stepY-th row.
void AppendPlane(std::vector<uint8_t>& bytes, const Image& image, int nStepX, int nStepY,
                 std::initializer_list<uint8_t Yuv::*> components)
{
    for (int y = 0; y < image.height; y += nStepY) {
        for (int x = 0; x < image.width; x += nStepX) {
            for (const auto component : components)
                bytes.push_back(YuvOf(image.At(x, y)).*component);
        }
    }
}

void AppendRgb(std::vector<uint8_t>& bytes, const Image& image, int nPixelBytes)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            for (int i = 0; i < nPixelBytes; ++i)
                bytes.push_back(uint8_t(Channel(image.At(x, y), i)));
        }
        bytes.resize((bytes.size() + 3) & ~size_t{3});
    }
}

void AppendPairs(std::vector<uint8_t>& bytes, const Image& image, bool bLumaFirst)
{
    for (size_t i = 0; i < image.pixels.size(); i += 2) {
        const Yuv a = YuvOf(image.pixels[i]), b = YuvOf(image.pixels[i + 1]);
        if (bLumaFirst)
            bytes.insert(bytes.end(), {a.y, a.u, b.y, a.v});
        else
            bytes.insert(bytes.end(), {a.u, a.y, a.v, b.y});
    }
}

std::vector<uint8_t> Encode(const Image& image, RawBufferType type)
{
    using enum RawBufferType;
    std::vector<uint8_t> bytes;
    if (type == kX8R8G8B8 || type == kR8G8B8) {
        AppendRgb(bytes, image, type == kR8G8B8 ? 3 : 4);
    } else if (type == kYUY2 || type == kUYVY) {
        AppendPairs(bytes, image, type == kYUY2);
    } else if (type == kNV12) {
        AppendPlane(bytes, image, 1, 1, {&Yuv::y});
        AppendPlane(bytes, image, 2, 2, {&Yuv::u, &Yuv::v});
    } else {
        const int nStep = type == kI444 ? 1 : 2;
        AppendPlane(bytes, image, 1, 1, {&Yuv::y});
        AppendPlane(bytes, image, nStep, nStep, {type == kYV12 ? &Yuv::v : &Yuv::u});
        AppendPlane(bytes, image, nStep, nStep, {type == kYV12 ? &Yuv::u : &Yuv::v});
    }
    bytes.shrink_to_fit(); // So that a sanitizer sees a read past the end.
    return bytes;
}

RawBufferType RawTypeOf(VideoType videotype)
{
    switch (videotype) {
    case vtI420: return RawBufferType::kI420;
    case vtYV12: return RawBufferType::kYV12;
    case vtNV12: return RawBufferType::kNV12;
    case vtYUY2: return RawBufferType::kYUY2;
    case vtUYVY: return RawBufferType::kUYVY;
    case vtBGRA: return RawBufferType::kX8R8G8B8;
    default: return RawBufferType::kR8G8B8;
    }
}

} // namespace

Image Image::Bars(VantuSize size)
{
    constexpr Rgb kColors[2][3] = {{kRed, kGreen, kBlue}, {kCyan, kMagenta, kYellow}};
    return Generate(size, [&](int x, int y) { return kColors[2 * y / size.height][3 * x / size.width]; });
}

Image Image::GreyNoise(VantuSize size)
{
    std::minstd_rand random(7);
    return Generate(size, [&](int, int) { return Rgb(24 + random() % 200) * 0x010101; });
}

Image& Image::Fill(const VantuRect& rect, Rgb color)
{
    return Draw(rect, Image({1, 1}, color));
}

Image& Image::Draw(const VantuRect& rect, const Image& source, uint8_t alpha)
{
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, height); ++y) {
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, width); ++x) {
            const Rgb over = source.At((2 * (x - rect.x) + 1) * source.width / (2 * rect.width),
                                       (2 * (y - rect.y) + 1) * source.height / (2 * rect.height));
            Rgb mixed = 0;
            for (int i = 0; i < 3; ++i)
                mixed |= Rounded((Channel(over, i) * alpha + Channel(At(x, y), i) * (255 - alpha)) / 255.0) << 8 * i;
            At(x, y) = alpha == UINT8_MAX ? over : mixed;
        }
    }
    return *this;
}

Image Image::Cropped(const VantuRect& rect) const
{
    return Generate({rect.width, rect.height}, [&](int x, int y) { return At(rect.x + x, rect.y + y); });
}

Image Image::Scaled(VantuSize size) const
{
    return Image(size, 0).Draw({0, 0, size.width, size.height}, *this);
}

Image Image::Turned(int nDegreesClockwise) const
{
    if (nDegreesClockwise == 0)
        return *this;
    return Generate({height, width}, [&](int x, int y) { return At(y, height - 1 - x); })
        .Turned(nDegreesClockwise - 90);
}

Image Image::Mirrored(bool bXAxis, bool bYAxis) const
{
    return Generate(Size(), [&](int x, int y) { return At(bYAxis ? width - 1 - x : x, bXAxis ? height - 1 - y : y); });
}

void Image::SaveAsBmp(const std::string& strPath) const
{
    constexpr uint32_t kHeaderBytes = 54;
    const auto ulPixelBytes = uint32_t(pixels.size() * sizeof(Rgb));
    const uint32_t header[13] = {kHeaderBytes + ulPixelBytes, 0,           kHeaderBytes, 40, uint32_t(width),
                                 uint32_t(-height),           1 | 32 << 16};
    if (const FilePtr pFile = OpenStdioFile(strPath, "wb")) {
        std::fputs("BM", pFile.get());
        std::fwrite(header, sizeof(header), 1, pFile.get());
        std::fwrite(pixels.data(), ulPixelBytes, 1, pFile.get());
    }
}

std::string Difference(const Image& actual, const Image& expected, Tolerance tolerance)
{
    if (actual.Size() != expected.Size())
        return "the size is " + std::to_string(actual.width) + " x " + std::to_string(actual.height);

    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const Rgb is = actual.At(x, y), wanted = expected.At(x, y);
            const auto differs = [&](int i) {
                return std::abs(Channel(is, i) - Channel(wanted, i)) > tolerance.nChannel;
            };
            if (wanted == kAnyColor || !(differs(0) || differs(1) || differs(2)) ||
                IsNearEdge(expected, x, y, tolerance.nEdge))
                continue;

            char szText[64];
            std::snprintf(szText, sizeof(szText), "(%d, %d) is %06X instead of %06X", x, y, is & 0xFFFFFF, wanted);
            return szText;
        }
    }
    return {};
}

Rgb RgbOfYuv(int y, int u, int v)
{
    const double luma = 1.164 * (y - 16);
    return Rounded(luma + 1.596 * (v - 128)) << 16 | Rounded(luma - 0.392 * (u - 128) - 0.813 * (v - 128)) << 8 |
           Rounded(luma + 2.017 * (u - 128));
}

CRawImage::CRawImage(const Image& image, RawBufferType type, bool bBottomUp)
    : m_desc{nullptr,
             type,
             uint32_t(image.width),
             uint32_t(image.height),
             bBottomUp,
             {0, 0, image.width, image.height}},
      m_bytes(Encode(image.Mirrored(bBottomUp, false), type))
{}

RawDesc CRawImage::Desc() const
{
    RawDesc desc = m_desc;
    desc.pData = m_bytes.data();
    return desc;
}

RefPtr<IVideoFrame> MakeFrameOf(const Image& image, VideoType videotype, const VantuRect& validRegion,
                                uint32_t ulRotation)
{
    const CRawImage raw(image, RawTypeOf(videotype), videotype == vtBGR24VFlip);
    const RefPtr<IVideoFrame> pFrame = MakeFrame({videotype, uint32_t(image.width), uint32_t(image.height)});
    std::memcpy(ViewOf(pFrame).pData, raw.Bytes().data(), raw.Bytes().size());

    const VideoRegion region{uint32_t(validRegion.x), uint32_t(validRegion.y), uint32_t(validRegion.width),
                             uint32_t(validRegion.height)};
    pFrame->SetValidRegion(&region);
    pFrame->SetRotation(ulRotation);
    return pFrame;
}

} // namespace vantu
