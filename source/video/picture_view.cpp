#include "video/picture_view.h"

#include "core/frames/pixel_layout.h"

#include <algorithm>
#include <utility>

namespace vantu {
namespace {

struct SpaceInfo
{
    const char* szName;
    const PixelLayout* pLayout;
};

SpaceInfo Info(ColorSpace space)
{
    static constexpr PixelLayout kRgb16{1, {PlaneLayout{2, 1, 1}}};
    switch (space) {
    case ColorSpace::kBGR565: return {"BGR565", &kRgb16};
    case ColorSpace::kBGR555: return {"BGR555", &kRgb16};
    case ColorSpace::kBGR24: return {"BGR24", LayoutOf(vtBGR24)};
    case ColorSpace::kBGRA: return {"BGRA", LayoutOf(vtBGRA)};
    case ColorSpace::kRGB565: return {"RGB565", &kRgb16};
    case ColorSpace::kRGB24: return {"RGB24", LayoutOf(vtRGB24)};
    case ColorSpace::kRGBA: return {"RGBA", LayoutOf(vtRGBA)};
    case ColorSpace::kRGBA4444: return {"RGBA4444", &kRgb16};
    case ColorSpace::kRGBPlanar: return {"RGBPlanar", LayoutOf(atI444)};
    case ColorSpace::kUYVY: return {"UYVY", LayoutOf(vtUYVY)};
    case ColorSpace::kYUYV: return {"YUYV", LayoutOf(vtYUY2)};
    case ColorSpace::kI444: return {"I444", LayoutOf(atI444)};
    case ColorSpace::kNV12: return {"NV12", LayoutOf(vtNV12)};
    case ColorSpace::kNV21: return {"NV21", LayoutOf(vtNV21)};
    case ColorSpace::kAYUV420Planar: return {"AYUV420Planar", LayoutOf(vtI420)};
    case ColorSpace::kI420: break;
    }
    return {"I420", LayoutOf(vtI420)};
}

const PlaneLayout& PlaneOf(ColorSpace space, size_t plane)
{
    const PixelLayout& layout = *Info(space).pLayout;
    return layout.planes[std::min<size_t>(plane, layout.ulPlanes - 1)];
}

uint64_t AlphaPlaneSize(ColorSpace space, uint32_t ulWidth, uint32_t ulHeight)
{
    return space == ColorSpace::kAYUV420Planar ? Info(space).pLayout->PlaneSize(0, ulWidth, ulHeight) : 0;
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
    const PixelLayout& layout = *Info(space).pLayout;
    const auto located =
        LocatePlanes(layout, Writable(pData) + AlphaPlaneSize(space, ulWidth, ulHeight), ulWidth, ulHeight);

    PictureView view{space, located.data, located.pitch, ulWidth, ulHeight};
    view.planes[0] = Writable(pData);
    for (size_t i = layout.ulPlanes; i < view.planes.size(); ++i) {
        view.planes[i] = view.planes[i - 1];
        view.pitches[i] = view.pitches[i - 1];
    }
    return view;
}

uint64_t PictureView::ContiguousSize(ColorSpace space, uint32_t ulWidth, uint32_t ulHeight)
{
    return AlphaPlaneSize(space, ulWidth, ulHeight) + Info(space).pLayout->Size(ulWidth, ulHeight);
}

PictureView PictureView::Crop(uint32_t x, uint32_t y, uint32_t ulCropWidth, uint32_t ulCropHeight) const
{
    PictureView view{space, {}, pitches, ulCropWidth, ulCropHeight};
    for (size_t i = 0; i < planes.size(); ++i) {
        const PlaneLayout& plane = PlaneOf(space, i);
        view.planes[i] = Row(i, y / plane.ucHeight) + size_t(x / plane.ucWidth) * plane.ucBytes;
    }
    return view;
}

uint32_t PictureView::PlaneRows(size_t plane) const
{
    return ulHeight / PlaneOf(space, plane).ucHeight;
}

PictureView PictureView::Flipped() const
{
    PictureView view = *this;
    for (size_t i = 0; i < planes.size(); ++i) {
        view.planes[i] = Row(i, std::max(PlaneRows(i), 1U) - 1);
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
