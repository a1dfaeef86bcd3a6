#include "video/picture_view.h"

#include <algorithm>
#include <utility>

namespace vantu {
namespace {

struct Plane
{
    uint8_t bytes;  // of one group of pixels
    uint8_t shiftX; // log2 of the group's width
    uint8_t shiftY; // log2 of the group's height
};

struct SpaceInfo
{
    const char* szName;
    size_t planeCount;
    Plane first;
    Plane others;

    const Plane& operator[](size_t plane) const { return plane == 0 || planeCount == 1 ? first : others; }
};

// In the order of ColorSpace.
constexpr SpaceInfo kSpaces[] = {
    {"BGR565", 1, {2, 0, 0}, {}},
    {"BGR555", 1, {2, 0, 0}, {}},
    {"BGR24", 1, {3, 0, 0}, {}},
    {"BGRA", 1, {4, 0, 0}, {}},
    {"RGB565", 1, {2, 0, 0}, {}},
    {"RGB24", 1, {3, 0, 0}, {}},
    {"RGBA", 1, {4, 0, 0}, {}},
    {"RGBA4444", 1, {2, 0, 0}, {}},
    {"RGBPlanar", 3, {1, 0, 0}, {1, 0, 0}},
    {"UYVY", 1, {4, 1, 0}, {}},
    {"YUYV", 1, {4, 1, 0}, {}},
    {"I420", 3, {1, 0, 0}, {1, 1, 1}},
    {"I444", 3, {1, 0, 0}, {1, 0, 0}},
    {"NV12", 2, {1, 0, 0}, {2, 1, 1}},
    {"NV21", 2, {1, 0, 0}, {2, 1, 1}},
    {"AYUV420Planar", 3, {1, 0, 0}, {1, 1, 1}},
};
static_assert(std::size(kSpaces) == size_t(ColorSpace::kAYUV420Planar) + 1);

const SpaceInfo& Info(ColorSpace space)
{
    return kSpaces[size_t(space)];
}

uint64_t TightPitch(const Plane& plane, uint32_t ulWidth)
{
    const uint64_t bytes = uint64_t(ulWidth) * plane.bytes >> plane.shiftX;
    return plane.bytes == 3 ? (bytes + 3) & ~uint64_t(3) : bytes;
}

uint64_t TightSize(ColorSpace space, size_t plane, uint32_t ulWidth, uint32_t ulHeight)
{
    const Plane& layout = Info(space)[plane];
    const uint64_t size = TightPitch(layout, ulWidth) * (ulHeight >> layout.shiftY);
    return space == ColorSpace::kAYUV420Planar && plane == 0 ? 2 * size : size;
}

uint8_t* Writable(const void* pData)
{
    return static_cast<uint8_t*>(const_cast<void*>(pData));
}

} // namespace

const char* ColorSpaceName(ColorSpace space)
{
    return Info(space).szName;
}

PictureView PictureView::Packed(ColorSpace space, const void* pData, int32_t lPitch, uint32_t ulWidth,
                                uint32_t ulHeight)
{
    return SemiPlanar(space, Writable(pData), Writable(pData), lPitch, ulWidth, ulHeight);
}

PictureView PictureView::SemiPlanar(ColorSpace space, const uint8_t* pY, const uint8_t* pChroma, int32_t lPitch,
                                    uint32_t ulWidth, uint32_t ulHeight)
{
    return Planar(space, pY, pChroma, pChroma, lPitch, lPitch, ulWidth, ulHeight);
}

PictureView PictureView::Planar(ColorSpace space, const uint8_t* pY, const uint8_t* pU, const uint8_t* pV,
                                int32_t lPitchY, int32_t lPitchUV, uint32_t ulWidth, uint32_t ulHeight)
{
    return {space, {Writable(pY), Writable(pU), Writable(pV)}, {lPitchY, lPitchUV, lPitchUV}, ulWidth, ulHeight};
}

PictureView PictureView::Contiguous(ColorSpace space, const void* pData, uint32_t ulWidth, uint32_t ulHeight)
{
    PictureView view{space, {}, {}, ulWidth, ulHeight};
    uint8_t* pPlane = Writable(pData);
    for (size_t i = 0; i < view.planes.size(); ++i) {
        view.planes[i] = pPlane;
        view.pitches[i] = int32_t(TightPitch(Info(space)[i], ulWidth));
        if (i + 1 < Info(space).planeCount)
            pPlane += TightSize(space, i, ulWidth, ulHeight);
    }
    return view;
}

uint64_t PictureView::ContiguousSize(ColorSpace space, uint32_t ulWidth, uint32_t ulHeight)
{
    // Beyond any buffer, and small enough that the sum cannot wrap.
    constexpr uint64_t kHuge = uint64_t(1) << 40;
    if (uint64_t(ulWidth) * ulHeight > kHuge)
        return kHuge;

    uint64_t size = 0;
    for (size_t i = 0; i < Info(space).planeCount; ++i)
        size += TightSize(space, i, ulWidth, ulHeight);
    return size;
}

PictureView PictureView::Crop(uint32_t x, uint32_t y, uint32_t ulCropWidth, uint32_t ulCropHeight) const
{
    PictureView view{space, {}, pitches, ulCropWidth, ulCropHeight};
    for (size_t i = 0; i < planes.size(); ++i) {
        const Plane& layout = Info(space)[i];
        view.planes[i] = Row(i, y >> layout.shiftY) + size_t(x >> layout.shiftX) * layout.bytes;
    }
    return view;
}

PictureView PictureView::Flipped() const
{
    PictureView view = *this;
    for (size_t i = 0; i < planes.size(); ++i) {
        view.planes[i] = Row(i, std::max(ulHeight >> Info(space)[i].shiftY, 1u) - 1);
        view.pitches[i] = -pitches[i];
    }
    return view;
}

PictureView PictureView::ChromaSwapped() const
{
    PictureView view = *this;
    std::swap(view.planes[1], view.planes[2]);
    std::swap(view.pitches[1], view.pitches[2]);
    return view;
}

} // namespace vantu
