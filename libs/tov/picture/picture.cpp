/*
 * Turns a pixel format and a size into views of planes, and copies, fills and pads the bytes
 * behind them. One table gives the planes of each format; ShapeOf derives their sizes from it, and
 * cropping, checking and packing build on ShapeOf. ViewOf checks a caller's record, while the
 * other functions take formats, sizes and rectangles as given. CPictureBuffer owns memory and the
 * views merely point into it, so a larger request to the same buffer leaves earlier views
 * dangling.
 */
#include "tov/picture/picture.h"

#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace vantu::codec {
namespace {

// Must be a power of two, because Reserve uses it as a bit mask.
constexpr size_t kAlignment = 64;

struct PlaneLayout
{
    int bytesPerSample = 0; // 0: the format has no such plane
    int shift = 0;          // 1: half as many samples, across and down
};

struct FormatLayout
{
    tovFormat format;
    PlaneLayout planes[kTovMaxPlanes];
};

// Planes left out of a row are zero-initialised, which makes them empty. For
// VIDEOFMT_AYUV420Planar, plane 0 spans Height rows and so covers the alpha, not the luma below
// it.
constexpr FormatLayout kLayouts[] = {
    {VIDEOFMT_I420, {{1}, {1, 1}, {1, 1}}},
    {VIDEOFMT_AYUV420Planar, {{1}, {1, 1}, {1, 1}}},
    {VIDEOFMT_I444, {{1}, {1}, {1}}},
    {VIDEOFMT_RGBPlanar, {{1}, {1}, {1}}},
    {VIDEOFMT_NV12, {{1}, {2, 1}}},
    {VIDEOFMT_NV21, {{1}, {2, 1}}},
    {VIDEOFMT_YUYV, {{2}}},
    {VIDEOFMT_UYVY, {{2}}},
    {VIDEOFMT_BGR565, {{2}}},
    {VIDEOFMT_BGR555, {{2}}},
    {VIDEOFMT_RGB565, {{2}}},
    {VIDEOFMT_RGBA4444, {{2}}},
    {VIDEOFMT_BGR24, {{3}}},
    {VIDEOFMT_RGB24, {{3}}},
    {VIDEOFMT_BGRA, {{4}}},
    {VIDEOFMT_RGBA, {{4}}},
};

// Takes a plain integer so that a caller's unchecked value can be looked up. ShapeOf and Crop
// dereference the result untested, so their format must be in the table.
const FormatLayout* FindLayout(uint32_t format)
{
    const auto* pLayout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                       [format](const FormatLayout& layout) { return layout.format == format; });
    return pLayout == std::end(kLayouts) ? nullptr : pLayout;
}

// A picture with the right plane sizes, packed strides and no memory.
Picture ShapeOf(tovFormat format, int width, int height)
{
    Picture picture{format, width, height};
    for (int i = 0; i < kTovMaxPlanes; ++i) {
        const PlaneLayout& layout = FindLayout(format)->planes[i];
        // The shift comes before the multiplication, to keep interleaved pairs whole: NV12 at 5x5
        // gets a chroma plane of (5 >> 1) * 2 = 4 bytes by 2 rows.
        const int rowBytes = (width >> layout.shift) * layout.bytesPerSample;
        picture.planes[i] = {nullptr, rowBytes, rowBytes, layout.bytesPerSample ? height >> layout.shift : 0};
    }
    return picture;
}

bool HasSoundGeometry(const tovPic& pic)
{
    // This bound comes first because it makes the casts to int below lossless. Subtracting the
    // offset instead of adding it to the width avoids overflow: in a width of 640, x = 600 leaves
    // room for 40.
    if (pic.Size.Width > kMaxDimension || pic.Size.Height > kMaxDimension)
        return false;
    const tovRect& rect = pic.Rect;
    return rect.x >= 0 && rect.y >= 0 && rect.Width > 0 && rect.Height > 0 &&
           rect.Width <= static_cast<int>(pic.Size.Width) - rect.x &&
           rect.Height <= static_cast<int>(pic.Size.Height) - rect.y;
}

bool IsPacked422(tovFormat format)
{
    return format == VIDEOFMT_YUYV || format == VIDEOFMT_UYVY;
}

} // namespace

Picture Picture::Crop(int x, int y, int cropWidth, int cropHeight) const
{
    if (IsPacked422(format))
        x &= ~1; // Starting inside a pair of pixels would swap U and V.

    Picture cropped = ShapeOf(format, cropWidth, cropHeight);
    for (int i = 0; i < kTovMaxPlanes; ++i) {
        const PlaneLayout& layout = FindLayout(format)->planes[i];
        Plane& plane = cropped.planes[i];
        // The packed stride from ShapeOf gives way to the source's, since the crop still steps
        // through the source's rows.
        plane.stride = planes[i].stride;
        if (!plane.Empty())
            plane.data = planes[i].Row(y >> layout.shift) + (x >> layout.shift) * layout.bytesPerSample;
    }
    return cropped;
}

std::optional<Picture> ViewOf(const tovPic* pPic)
{
    if (!pPic || !FindLayout(pPic->Format) || !HasSoundGeometry(*pPic))
        return std::nullopt;

    Picture picture = ShapeOf(static_cast<tovFormat>(pPic->Format), pPic->Size.Width, pPic->Size.Height);
    for (int i = 0; i < kTovMaxPlanes; ++i) {
        Plane& plane = picture.planes[i];
        plane.data = pPic->Data[i];
        plane.stride = pPic->Stride[i];
        // Rows of 640 bytes need a stride of at least 640 or at most -640; zero fails too. Empty
        // planes are exempt, so NV12 may leave its third pointer null.
        const bool bRowsOverlap = plane.stride < plane.width && plane.stride > -plane.width;
        if (!plane.Empty() && (!plane.data || bRowsOverlap))
            return std::nullopt;
    }
    return picture.Crop(pPic->Rect.x, pPic->Rect.y, pPic->Rect.Width, pPic->Rect.Height);
}

size_t PackedSize(tovFormat format, int width, int height)
{
    size_t size = 0;
    for (const Plane& plane : ShapeOf(format, width, height).planes)
        size += static_cast<size_t>(plane.width) * plane.height;
    return size;
}

Picture PackedView(uint8_t* pData, tovFormat format, int width, int height)
{
    Picture picture = ShapeOf(format, width, height);
    for (Plane& plane : picture.planes) {
        plane.data = pData;
        // The row after the last is where the next plane starts. An empty plane does not move the
        // pointer.
        pData = plane.Row(plane.height);
    }
    return picture;
}

void Describe(const Picture& picture, tovPic& pic)
{
    for (int i = 0; i < kTovMaxPlanes; ++i) {
        pic.Data[i] = picture[i].data;
        pic.Stride[i] = picture[i].stride;
        pic.Length[i] = picture[i].stride * picture[i].height;
    }
    // The plane pointers already start at the view's first pixel, so a cropped picture is reported
    // with its own size and an origin of 0, 0.
    pic.Size = {static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height)};
    pic.Rect = {0, 0, picture.width, picture.height};
    pic.SizeInBits = kTovBitsPerSample;
    pic.Format = picture.format;
}

void CopyPlane(const Plane& source, const Plane& destination)
{
    if (!source.Empty() && !destination.Empty())
        libyuv::CopyPlane(source.data, source.stride, destination.data, destination.stride,
                          std::min(source.width, destination.width), std::min(source.height, destination.height));
}

// Planes are paired by index and formats are not compared, so both pictures need the same plane
// layout.
void CopyPicture(const Picture& source, const Picture& destination)
{
    for (int i = 0; i < kTovMaxPlanes; ++i)
        CopyPlane(source[i], destination[i]);
}

void FillPlane(const Plane& plane, uint8_t value)
{
    if (!plane.Empty())
        libyuv::SetPlane(plane.data, plane.stride, plane.width, plane.height, value);
}

void FillBlack(const Picture& i420)
{
    for (int i = 0; i < kTovMaxPlanes; ++i)
        FillPlane(i420[i], i == kY ? kBlackLuma : kNeutralChroma);
}

void ExtendEdges(const Plane& plane, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    const int right = x + width;
    const int bottom = y + height;
    // The sides go first: the rows copied above and below then carry them along and fill the
    // corners. With x = 2 and width = 4 in a plane 8 wide, columns 0 and 1 repeat column 2, and
    // columns 6 and 7 repeat column 5.
    for (int row = y; row < bottom && width < plane.width; ++row) {
        uint8_t* pRow = plane.Row(row);
        memset(pRow, pRow[x], x);
        memset(pRow + right, pRow[right - 1], plane.width - right);
    }
    for (int row = 0; row < y; ++row)
        memcpy(plane.Row(row), plane.Row(y), plane.width);
    for (int row = bottom; row < plane.height; ++row)
        memcpy(plane.Row(row), plane.Row(bottom - 1), plane.width);
}

void FillMargin(const Plane& plane, int margin)
{
    // Negative offsets step back into the margin, so it must be no wider than the one requested
    // from GetPlane.
    const Plane outer = plane.Crop(-margin, -margin, plane.width + 2 * margin, plane.height + 2 * margin);
    ExtendEdges(outer, margin, margin, plane.width, plane.height);
}

std::optional<Picture> CPictureBuffer::GetPicture(tovFormat format, int width, int height)
{
    uint8_t* pData = Reserve(PackedSize(format, width, height));
    if (!pData)
        return std::nullopt;
    return PackedView(pData, format, width, height);
}

std::optional<Plane> CPictureBuffer::GetPlane(int width, int height, int margin)
{
    const int stride = width + 2 * margin;
    uint8_t* pData = Reserve(static_cast<size_t>(stride) * (height + 2 * margin));
    if (!pData)
        return std::nullopt;
    // The alignment holds for the outer corner, not for the plane itself: 16 pixels with a margin
    // of 4 give a stride of 24 and start 4 * 24 + 4 = 100 bytes in.
    return Plane{pData, stride}.Crop(margin, margin, width, height);
}

uint8_t* CPictureBuffer::Reserve(size_t size)
{
    if (!m_pMemory || size > m_uCapacity) {
        // Freeing first keeps the old and new blocks from existing together, at the price of the
        // old content. If the allocation fails, the null pointer makes the next call try again,
        // whatever the capacity says.
        m_pMemory.reset();
        m_pMemory.reset(new (std::nothrow) uint8_t[size + kAlignment]);
        m_uCapacity = size;
    }
    if (!m_pMemory)
        return nullptr;
    // Rounds up to the next multiple of 64: an address ending in 0x10 moves by 48, an aligned one
    // by 0. The extra kAlignment bytes cover this shift.
    return m_pMemory.get() + (-reinterpret_cast<uintptr_t>(m_pMemory.get()) & (kAlignment - 1));
}

} // namespace vantu::codec
