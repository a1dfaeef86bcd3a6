#pragma once

#include "video/video_helper.h"

namespace vantu {

// The row copies that fill textures, surfaces and bitmaps. Like CVideoHelper's they work on src's size, take pitches
// of either sign and check nothing. They hold no resources, so they may run inside Guarded, and should wherever the
// destination is a driver's memory.
class CRenderObjectHelper
{
public:
    using Routine = void (*)(const PictureView& src, const PictureView& dst);

    static void X8R8G8B8_2_X8R8G8B8(const PictureView& src, const PictureView& dst);
    static void X8R8G8B8_2_R8G8B8(const PictureView& src, const PictureView& dst);
    static void X8R8G8B8_2_X1R5G5B5(const PictureView& src, const PictureView& dst);
    static void X8R8G8B8_2_R5G6B5(const PictureView& src, const PictureView& dst);
    static void R8G8B8_2_X8R8G8B8(const PictureView& src, const PictureView& dst);
    static void R8G8B8_2_R8G8B8(const PictureView& src, const PictureView& dst);
    static void R8G8B8_2_X1R5G5B5(const PictureView& src, const PictureView& dst);
    static void R8G8B8_2_R5G6B5(const PictureView& src, const PictureView& dst);

    // These two do not care which of the two byte orders the source has.
    static void YUY2_2_YUY2(const PictureView& src, const PictureView& dst);
    static void UYVY_2_YUY2(const PictureView& src, const PictureView& dst);

    static void YUV420Planar_2_YUV420Planar(const PictureView& src, const PictureView& dst);
    static void YUV420Planar_2_NV12(const PictureView& src, const PictureView& dst);
    static void YUV444Planar_2_YUV444Planar(const PictureView& src, const PictureView& dst);
    // Takes the first chroma sample of each block of two by two.
    static void YUV444Planar_2_YUV420Planar(const PictureView& src, const PictureView& dst);
    static void NV12_2_NV12(const PictureView& src, const PictureView& dst);

    // CVideoHelper::PaddedCopy_YUYV for the order Y0 U Y1 V.
    static void YUY2_2_YUY2_Padded(const PictureView& src, const PictureView& dst, uint32_t ulExtraColumns,
                                   uint32_t ulExtraRows);
};

} // namespace vantu
