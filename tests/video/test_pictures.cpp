/*
 * Paints synthetic frames in the engine's pixel formats and reads colours back, so that tests can
 * describe pictures in a few letters. A scene gives a colour for each coordinate, and PaintFrame
 * writes it pixel by pixel through PutPixel. ColourAt and CornersOf go the other way and compare
 * with a tolerance, since converting, scaling and blending shift the values a little. Two further
 * functions compare whole frames byte by byte and are stricter: one measures the difference, the
 * other locates it.
 */
#include "video/test_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace vantu {
namespace {

struct Yuv
{
    uint8_t y, u, v;
};

// RGB to limited range YUV; the extra 0.5 turns the cutting cast into rounding. White gives 16.5 +
// 0.859 * 255 = 235.5, so y is 235, and u and v are 128.
Yuv ToYuv(Rgb c)
{
    return {uint8_t(16.5 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b),
            uint8_t(128.5 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b),
            uint8_t(128.5 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b)};
}

Rgb ToRgb(Yuv c)
{
    // Strong colours can land slightly outside 0 to 255 after rounding, so they are clamped.
    const auto clamp = [](double dValue) { return std::clamp(int(std::lround(dValue)), 0, 255); };
    const double y = 1.164 * (c.y - 16), u = c.u - 128, v = c.v - 128;
    return {clamp(y + 1.596 * v), clamp(y - 0.392 * u - 0.813 * v), clamp(y + 2.017 * u)};
}

// Counts from the corner of the whole frame, not of its valid region. The format must be one that
// LayoutOf knows, as its result is dereferenced unchecked.
Planes<uint8_t> PixelAt(const FrameView& frame, uint32_t x, uint32_t y)
{
    return LocatePlanes(*LayoutOf(frame.format.videotype), frame.pData, frame.format.ulWidth, frame.format.ulHeight, x,
                        y);
}

// Where neighbouring pixels share chroma, the last one written decides it. Colour edges at odd
// positions therefore come out mixed.
void PutPixel(const FrameView& frame, uint32_t x, uint32_t y, Rgb rgb)
{
    const auto [p0, p1, p2] = PixelAt(frame, x, y).data;
    const auto put = [](uint8_t* p, std::initializer_list<int> bytes) { std::copy(bytes.begin(), bytes.end(), p); };
    const Yuv c = ToYuv(rgb);
    switch (frame.format.videotype) {
    case vtBGR24:
    case vtBGR24VFlip: return put(p0, {rgb.b, rgb.g, rgb.r});
    case vtRGB24:
    case vtRGB24VFlip: return put(p0, {rgb.r, rgb.g, rgb.b});
    case vtBGRA: return put(p0, {rgb.b, rgb.g, rgb.r, 255});
    case vtRGBA: return put(p0, {rgb.r, rgb.g, rgb.b, 255});
    // Two pixels share four bytes. The even one sets both lumas, and the odd one then keeps the
    // first and replaces the second, so a pair has to be written from left to right.
    case vtYUY2: return put(p0, {x % 2 ? p0[0] : c.y, c.u, c.y, c.v});
    case vtUYVY: return put(p0, {c.u, x % 2 ? p0[1] : c.y, c.v, c.y});
    // Packed formats have returned above; those with separate luma leave the switch to write it
    // below.
    case vtNV12: put(p1, {c.u, c.v}); break;
    case vtNV21: put(p1, {c.v, c.u}); break;
    default: *p1 = c.u; *p2 = c.v;
    }
    *p0 = c.y;
}

// Goes by the tolerant comparison, so a slightly shifted red is still 'R', while a blend of two
// colours gives '?'.
char LetterOf(Rgb colour)
{
    for (const auto& [known, letter] :
         {std::pair{kRed, 'R'}, {kGreen, 'G'}, {kBlue, 'B'}, {kWhite, 'W'}, {kBlack, 'K'}, {kGray, '-'}}) {
        if (colour == known)
            return letter;
    }
    return '?';
}

} // namespace

// Equal means at most 10 apart in each channel. This is not transitive: 0 equals 10 and 10 equals
// 20, but 0 does not equal 20.
bool operator==(const Rgb& a, const Rgb& b)
{
    constexpr int kTolerance = 10;
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) <= kTolerance;
}

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    return out << "rgb(" << colour.r << ',' << colour.g << ',' << colour.b << ')';
}

Scene Plain(Rgb colour)
{
    return [colour](uint32_t, uint32_t) { return colour; };
}

Scene Quadrants(const VideoRegion& region)
{
    return [region](uint32_t x, uint32_t y) {
        x -= region.ulX;
        y -= region.ulY;
        // Left of or above the region the subtraction wraps: x = 2 with ulX = 4 becomes
        // 4294967294, so this one test catches all four sides.
        if (x >= region.ulWidth || y >= region.ulHeight)
            return kGray;
        // With an odd size the middle line goes to the right or lower half: of 65 columns, 32 are
        // left and 33 right.
        const bool bLeft = x < region.ulWidth / 2;
        return y < region.ulHeight / 2 ? (bLeft ? kRed : kGreen) : (bLeft ? kWhite : kBlue);
    };
}

RefPtr<IVideoFrame> PaintFrame(const VideoFormat& format, const Scene& scene, const VideoRegion& region,
                               uint32_t ulRotation)
{
    RefPtr<IVideoFrame> pFrame = MakeFrame(format);
    const FrameView frame = ViewOf(pFrame);
    for (uint32_t y = 0; y < format.ulHeight; ++y) {
        for (uint32_t x = 0; x < format.ulWidth; ++x)
            PutPixel(frame, x, y, scene(x, y));
    }
    // Region and rotation are only recorded; the scene is painted over the whole frame, unturned.
    pFrame->SetValidRegion(&region);
    pFrame->SetRotation(ulRotation);
    return pFrame;
}

std::vector<uint8_t> PaintOverlay(VideoSize size, Rgb colour, uint8_t alpha)
{
    const size_t nPixels = size.ulWidth * size.ulHeight;
    const Yuv c = ToYuv(colour);
    // Four planes follow each other: alpha, y, u and v, the last two at a quarter of the size. A
    // 4x4 picture takes 16 + 16 + 4 + 4 = 40 bytes. Width and height should be even, or the chroma
    // planes come out too short.
    std::vector<uint8_t> bytes(nPixels, alpha);
    bytes.insert(bytes.end(), nPixels, c.y);
    bytes.insert(bytes.end(), nPixels / 4, c.u);
    bytes.insert(bytes.end(), nPixels / 4, c.v);
    return bytes;
}

Rgb ColourAt(const RefPtr<IVideoFrame>& pFrame, uint32_t x, uint32_t y)
{
    const FrameView frame = ViewOf(pFrame);
    const auto [p0, p1, p2] = PixelAt(frame, x, y).data;
    // Meant for BGR24 and for formats with three separate planes. Other packed formats would be
    // misread as YUV.
    return frame.format.videotype == vtBGR24 ? Rgb{p0[2], p0[1], p0[0]} : ToRgb({*p0, *p1, *p2});
}

std::string CornersOf(const RefPtr<IVideoFrame>& pFrame, const VideoRegion& region)
{
    // Stays off the edges, where scaling mixes in the neighbours. For {20, 0, 120, 90} the samples
    // lie at x 23 and 136, y 3 and 86. A side needs at least 8 pixels to keep them in order.
    constexpr uint32_t kInset = 3;
    const uint32_t ulLeft = region.ulX + kInset, ulRight = region.ulX + region.ulWidth - 1 - kInset;
    const uint32_t ulTop = region.ulY + kInset, ulBottom = region.ulY + region.ulHeight - 1 - kInset;
    const auto at = [&](uint32_t x, uint32_t y) { return LetterOf(ColourAt(pFrame, x, y)); };
    // Clockwise from the top left, so an untouched Quadrants picture reads "RGBW" and a turned one
    // starts at another letter.
    return {at(ulLeft, ulTop), at(ulRight, ulTop), at(ulRight, ulBottom), at(ulLeft, ulBottom)};
}

std::string CornersOf(const RefPtr<IVideoFrame>& pFrame)
{
    return CornersOf(pFrame, ViewOf(pFrame).Content());
}

// Compares the first plane only, so for planar YUV just the luma. Both frames need the same format
// and content size, as only those of pA are read, and an empty content gives NaN.
double RmsDifference(const RefPtr<IVideoFrame>& pA, const RefPtr<IVideoFrame>& pB)
{
    const FrameView frame = ViewOf(pA);
    const Planes<uint8_t> a = frame.ContentPlanes(), b = ViewOf(pB).ContentPlanes();
    const uint32_t ulRows = frame.Content().ulHeight;
    const uint32_t ulBytes = frame.Content().ulWidth * LayoutOf(frame.format.videotype)->planes[0].ucBytes;
    int64_t llSum = 0;
    for (uint32_t y = 0; y < ulRows; ++y) {
        for (uint32_t x = 0; x < ulBytes; ++x) {
            const int nDifference = a.Row(0, y)[x] - b.Row(0, y)[x];
            llSum += nDifference * nDifference;
        }
    }
    return std::sqrt(double(llSum) / ulRows / ulBytes);
}

// Works on frames of the same size with 3 bytes per pixel; the format is not checked. A single
// differing byte counts, without tolerance.
VideoRegion DifferingRegion(const RefPtr<IVideoFrame>& pA, const RefPtr<IVideoFrame>& pB)
{
    const VideoFormat format = ViewOf(pA).format;
    const Planes<uint8_t> a = PixelAt(ViewOf(pA), 0, 0), b = PixelAt(ViewOf(pB), 0, 0);
    // Left and top start at the highest value so that the first difference replaces them. Right
    // and bottom are exclusive, so a bottom still 0 at the end means that no row differed.
    uint32_t ulLeft = UINT32_MAX, ulTop = UINT32_MAX, ulRight = 0, ulBottom = 0;
    for (uint32_t y = 0; y < format.ulHeight; ++y) {
        if (std::memcmp(a.Row(0, y), b.Row(0, y), 3 * format.ulWidth) == 0)
            continue;
        ulTop = std::min(ulTop, y);
        ulBottom = y + 1;
        for (uint32_t i = 0; i < 3 * format.ulWidth; ++i) {
            if (a.Row(0, y)[i] != b.Row(0, y)[i]) {
                // Dividing by 3 turns a byte into its pixel: byte 7 belongs to pixel 2, which
                // gives a left of 2 and a right of 3.
                ulLeft = std::min(ulLeft, i / 3);
                ulRight = std::max(ulRight, i / 3 + 1);
            }
        }
    }
    return ulBottom ? VideoRegion{ulLeft, ulTop, ulRight - ulLeft, ulBottom - ulTop} : VideoRegion{};
}

// GoogleTest finds this through the argument's namespace and prints a region as "(16,0) 32x32"
// instead of raw bytes when a comparison fails.
void PrintTo(const VideoRegion& region, std::ostream* pOut)
{
    *pOut << '(' << region.ulX << ',' << region.ulY << ") " << region.ulWidth << 'x' << region.ulHeight;
}

void PrintTo(const VideoFormat& format, std::ostream* pOut)
{
    *pOut << "type " << format.videotype << ' ' << format.ulWidth << 'x' << format.ulHeight;
}

} // namespace vantu
