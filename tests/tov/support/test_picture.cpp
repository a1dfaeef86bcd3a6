/*
 * Holds test pictures in memory that betrays stray accesses, and converts between their formats
 * and RGB. Unless slack is asked for, a plane ends right at an inaccessible page, so reaching past
 * it traps at once; the bytes before it and between its rows hold a known value that GuardsIntact
 * looks for afterwards. Paint and ColourAt mirror each other: packed RGB goes through a layout
 * table, everything else through Components, which finds a pixel's three bytes. WorstError and
 * Psnr measure the distance from an expected picture.
 */
#include "test_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace vantu::test {
namespace {

constexpr size_t kPage = 4096;
constexpr int kRowGap = 5;
constexpr uint8_t kGuard = 0xA5;

// qemu reads 32 bytes for an instruction that loads 16.
size_t SlackBehindPlanes()
{
    return getenv("VANTU_EMULATED") ? 16 : 0;
}

struct Yuv
{
    uint8_t y, u, v;
};

uint8_t Round(double value)
{
    // Clamps before the cast, because converting a double that does not fit the byte is undefined.
    return static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

Yuv ToYuv(Rgb c)
{
    const double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    // Limited range: black becomes luma 16 and white 235, both with chroma 128. ToRgb takes them
    // back to 0 and 255.
    return {Round(16 + y * 219 / 255), Round(128 + (c.b - y) / 1.772 * 224 / 255),
            Round(128 + (c.r - y) / 1.402 * 224 / 255)};
}

Rgb ToRgb(Yuv c)
{
    const double y = (c.y - 16) * 255.0 / 219;
    const double r = y + (c.v - 128) * 1.402 * 255 / 224;
    const double b = y + (c.u - 128) * 1.772 * 255 / 224;
    // Green is what remains of the luma, computed from red and blue before they are rounded.
    return {Round(r), Round((y - 0.299 * r - 0.114 * b) / 0.587), Round(b)};
}

// Where the components of a packed RGB pixel lie in its little-endian word.
struct RgbLayout
{
    tovFormat format;
    int bytes;
    int shift[3];
    int bits[3];
};

// Returns null for YUV and planar formats, which is how Paint and ColourAt tell the two kinds
// apart.
const RgbLayout* FindRgbLayout(uint32_t format)
{
    static constexpr RgbLayout kLayouts[] = {
        {VIDEOFMT_BGR565, 2, {11, 5, 0}, {5, 6, 5}}, {VIDEOFMT_RGB565, 2, {11, 5, 0}, {5, 6, 5}},
        {VIDEOFMT_BGR555, 2, {10, 5, 0}, {5, 5, 5}}, {VIDEOFMT_RGBA4444, 2, {12, 8, 4}, {4, 4, 4}},
        {VIDEOFMT_BGR24, 3, {16, 8, 0}, {8, 8, 8}},  {VIDEOFMT_RGB24, 3, {0, 8, 16}, {8, 8, 8}},
        {VIDEOFMT_BGRA, 4, {16, 8, 0}, {8, 8, 8}},   {VIDEOFMT_RGBA, 4, {0, 8, 16}, {8, 8, 8}}};
    for (const RgbLayout& layout : kLayouts) {
        if (layout.format == format)
            return &layout;
    }
    return nullptr;
}

// Row bytes and rows.
std::vector<tovSize> PlaneSizes(tovFormat format, uint32_t w, uint32_t h)
{
    switch (format) {
    case VIDEOFMT_I420: return {{w, h}, {w / 2, h / 2}, {w / 2, h / 2}};
    case VIDEOFMT_AYUV420Planar: return {{w, 2 * h}, {w / 2, h / 2}, {w / 2, h / 2}};
    case VIDEOFMT_I444:
    case VIDEOFMT_RGBPlanar: return {{w, h}, {w, h}, {w, h}};
    case VIDEOFMT_NV12:
    case VIDEOFMT_NV21: return {{w, h}, {w & ~1u, h / 2}};
    case VIDEOFMT_YUYV:
    case VIDEOFMT_UYVY: return {{2 * w, h}};
    // A format that reaches this case must be in the layout table, as the pointer is used
    // directly.
    default: return {{FindRgbLayout(format)->bytes * w, h}};
    }
}

// The three bytes that make up a pixel of a YUV or planar format. An odd last column or row shares its chroma.
std::array<uint8_t*, 3> Components(const CTestPicture& picture, int x, int y)
{
    // Seven columns have three chroma samples, so column 6 would ask for sample 3 and is held at
    // 2. Subsampled formats therefore need at least two columns and two rows.
    const int cx = std::min(x / 2, picture.Width() / 2 - 1);
    const int cy = std::min(y / 2, picture.Height() / 2 - 1);
    const auto at = [&](int plane, int column, int row) { return &picture.At(plane, column, row); };
    switch (picture.Pic()->Format) {
    case VIDEOFMT_I420: return {at(0, x, y), at(1, cx, cy), at(2, cx, cy)};
    // The luma plane has twice the height, and the picture lies in its lower half.
    case VIDEOFMT_AYUV420Planar: return {at(0, x, picture.Height() + y), at(1, cx, cy), at(2, cx, cy)};
    case VIDEOFMT_NV12: return {at(0, x, y), at(1, 2 * cx, cy), at(1, 2 * cx + 1, cy)};
    case VIDEOFMT_NV21: return {at(0, x, y), at(1, 2 * cx + 1, cy), at(1, 2 * cx, cy)};
    // In a row 7 pixels wide there are 14 bytes. Pixel 6 finds its luma at 12 and its own U at 13,
    // but its V would be at 15, past the end, so it shares the one at 11.
    case VIDEOFMT_YUYV: return {at(0, 2 * x, y), at(0, x / 2 * 4 + 1, y), at(0, 4 * cx + 3, y)};
    case VIDEOFMT_UYVY: return {at(0, 2 * x + 1, y), at(0, x / 2 * 4, y), at(0, 4 * cx + 2, y)};
    default: return {at(0, x, y), at(1, x, y), at(2, x, y)};
    }
}

} // namespace

struct CTestPicture::Memory
{
    // The last row has no gap behind it. For 200 by 120 the stride is 205 and used is 24600 - 5 =
    // 24595, which takes seven pages or 28672 bytes. Adding a page even to an exact multiple
    // leaves at least one guard byte in front of the plane.
    explicit Memory(tovSize shape)
        : size(shape), stride(shape.Width + kRowGap),
          used(shape.Height * stride - (shape.Height ? kRowGap : 0) + SlackBehindPlanes()),
          accessible((used / kPage + 1) * kPage)
    {
#ifdef _WIN32
        // Reserves one page more than is made accessible; that last page stays closed and catches
        // overruns.
        pStart = static_cast<uint8_t*>(VirtualAlloc(nullptr, accessible + kPage, MEM_RESERVE, PAGE_NOACCESS));
        VirtualAlloc(pStart, accessible, MEM_COMMIT, PAGE_READWRITE);
#else
        pStart =
            static_cast<uint8_t*>(mmap(nullptr, accessible + kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(pStart, accessible, PROT_READ | PROT_WRITE);
#endif
        memset(pStart, kGuard, accessible);
    }

    ~Memory()
    {
#ifdef _WIN32
        VirtualFree(pStart, 0, MEM_RELEASE);
#else
        munmap(pStart, accessible + kPage);
#endif
    }

    uint8_t* Row(size_t y) const
    {
        // Counts back from the closed page: in the example above row 0 starts at byte 4077, and
        // row 119 ends exactly at 28672.
        return pStart + accessible - used + y * stride;
    }

    // Keep this order: members are initialised as declared, and used needs stride just as
    // accessible needs used.
    tovSize size;
    int stride;
    size_t used;
    size_t accessible;
    uint8_t* pStart;
};

CTestPicture::CTestPicture(tovFormat format, int width, int height, Rows rows)
{
    m_pic.Format = format;
    m_pic.Size = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    m_pic.Rect = {0, 0, width, height};
    for (const tovSize size : PlaneSizes(format, width, height))
        m_planes.push_back(std::make_shared<Memory>(size));
    for (size_t i = 0; i < kTovMaxPlanes; ++i) {
        // Formats with fewer planes repeat their last one in the spare entries.
        const Memory& plane = *m_planes[std::min(i, m_planes.size() - 1)];
        // Bottom-up pictures start at the last row in memory and walk back by a negative stride.
        // The check for a height of 0 avoids row -1.
        m_pic.Data[i] = plane.Row(rows == kBottomUp && plane.size.Height ? plane.size.Height - 1 : 0);
        m_pic.Stride[i] = rows == kBottomUp ? -plane.stride : plane.stride;
        m_pic.Length[i] = plane.stride * plane.size.Height;
    }
}

CTestPicture::CTestPicture(tovFormat format, int width, int height, const Painter& painter, Rows rows)
    : CTestPicture(format, width, height, rows)
{
    for (int y = 0; y < height; ++y) {
        // Pixels that share chroma overwrite each other's, so the last one painted decides, here
        // the lower right.
        for (int x = 0; x < width; ++x)
            Paint(x, y, painter(x, y));
    }
}

CTestPicture::CTestPicture(const tovPic& pic) : CTestPicture(VIDEOFMT_I420, pic.Rect.Width, pic.Rect.Height)
{
    // Copies the visible Rect from the start of each plane and leaves the source's padding out, so
    // the gaps between the new rows keep their guard value.
    for (int i = 0; i < kTovMaxPlanes; ++i) {
        for (uint32_t y = 0; y < m_planes[i]->size.Height; ++y)
            memcpy(m_planes[i]->Row(y), pic.Data[i] + y * pic.Stride[i], m_planes[i]->size.Width);
    }
}

void CTestPicture::Fill(int plane, const std::function<int(int x, int y)>& value)
{
    const tovSize size = m_planes[plane]->size;
    for (uint32_t y = 0; y < size.Height; ++y) {
        // Counts bytes and not pixels, so an interleaved plane is visited component by component.
        for (uint32_t x = 0; x < size.Width; ++x)
            At(plane, x, y) = static_cast<uint8_t>(value(x, y));
    }
}

void CTestPicture::Paint(int x, int y, Rgb colour)
{
    const int rgb[] = {colour.r, colour.g, colour.b};
    if (const RgbLayout* pLayout = FindRgbLayout(m_pic.Format)) {
        uint32_t word = 0;
        // Keeps the top bits of each component. In a 565 format red 204 becomes 204 >> 3 = 25,
        // moved up by 11. Bits that belong to no component stay 0.
        for (int i = 0; i < 3; ++i)
            word |= rgb[i] >> (8 - pLayout->bits[i]) << pLayout->shift[i];
        memcpy(&At(0, x * pLayout->bytes, y), &word, pLayout->bytes);
        return;
    }
    const Yuv yuv = ToYuv(colour);
    const uint8_t values[] = {yuv.y, yuv.u, yuv.v};
    const auto components = Components(*this, x, y);
    for (int i = 0; i < 3; ++i)
        *components[i] = m_pic.Format == VIDEOFMT_RGBPlanar ? rgb[i] : values[i];
}

Rgb CTestPicture::ColourAt(int x, int y) const
{
    if (const RgbLayout* pLayout = FindRgbLayout(m_pic.Format)) {
        uint32_t word = 0;
        memcpy(&word, &At(0, x * pLayout->bytes, y), pLayout->bytes);
        const auto component = [&](int i) {
            const uint32_t mask = (1 << pLayout->bits[i]) - 1;
            // Stretches the field to the full range, so 31 of 31 gives 255; the 25 from above
            // comes back as 205.
            return static_cast<int>((word >> pLayout->shift[i] & mask) * 255 / mask);
        };
        return {component(0), component(1), component(2)};
    }
    const auto [a, b, c] = Components(*this, x, y);
    return m_pic.Format == VIDEOFMT_RGBPlanar ? Rgb{*a, *b, *c} : ToRgb({*a, *b, *c});
}

int CTestPicture::WorstError(const Painter& expected) const
{
    int worst = 0;
    for (int y = 0; y < Height(); ++y) {
        // Takes the maximum and no average, so a single wrong pixel shows however large the
        // picture is.
        for (int x = 0; x < Width(); ++x)
            worst = std::max(worst, Distance(ColourAt(x, y), expected(x, y)));
    }
    return worst;
}

bool CTestPicture::GuardsIntact() const
{
    const auto intact = [](const uint8_t* pFrom, const uint8_t* pTo) {
        return std::count(pFrom, pTo, kGuard) == pTo - pFrom;
    };
    for (const auto& pPlane : m_planes) {
        // The stretch before row 0 reveals writes ahead of the plane, the gaps below those that
        // run over the end of a row.
        if (!intact(pPlane->pStart, pPlane->Row(0)))
            return false;
        for (uint32_t y = 1; y < pPlane->size.Height; ++y) {
            if (!intact(pPlane->Row(y) - kRowGap, pPlane->Row(y)))
                return false;
        }
    }
    return true;
}

std::vector<uint8_t> CTestPicture::Bytes() const
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < m_planes.size(); ++i) {
        // Takes the rows without their gaps, so pictures with different strides can be compared.
        for (uint32_t y = 0; y < m_planes[i]->size.Height; ++y)
            bytes.insert(bytes.end(), &At(i, 0, y), &At(i, 0, y) + m_planes[i]->size.Width);
    }
    return bytes;
}

int Distance(Rgb a, Rgb b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

double Psnr(const CTestPicture& a, const CTestPicture& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return 0;
    // Starting at 1 keeps the division defined for equal pictures; at 200 by 120 they reach about
    // 92 dB.
    int64_t squares = 1;
    for (int y = 0; y < a.Height(); ++y) {
        const uint8_t* pA = &a.At(0, 0, y);
        const uint8_t* pB = &b.At(0, 0, y);
        for (int x = 0; x < a.Width(); ++x)
            squares += (pA[x] - pB[x]) * (pA[x] - pB[x]);
    }
    // The leading 255.0 makes the whole product a double, so large pictures do not overflow an
    // int.
    return 10 * std::log10(255.0 * 255 * a.Width() * a.Height() / squares);
}

} // namespace vantu::test
