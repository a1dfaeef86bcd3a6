#pragma once

#include "video/picture_view.h"

namespace vantu {

// The pixel routines that need no codec library. They work on src's width and height and check nothing: the caller
// crops both views to the rectangle in question and makes sure that dst has room.
class CVideoHelper
{
public:
    static void BlendBGRA_2_BGR24(const PictureView& src, const PictureView& canvas);
    static void CopyRect32(const PictureView& src, const PictureView& dst);
    static void BGRA_2_BGR24(const PictureView& src, const PictureView& dst);
    static void RGBA_2_BGR24(const PictureView& src, const PictureView& dst);
    static void Copy_I420(const PictureView& src, const PictureView& dst);

    // Copies that repeat the right and bottom edges over some extra pixels, so that filtering a larger texture does not
    // pull in what lies beside the picture.
    static void PaddedCopy_I420(const PictureView& src, const PictureView& dst, uint32_t ulExtraColumns,
                                uint32_t ulExtraRows);
    static void PaddedCopy_NV12(const PictureView& src, const PictureView& dst, uint32_t ulExtraColumns,
                                uint32_t ulExtraRows);
    // Despite its name it pads in U Y0 V Y1 order: the last pair is repeated with Y0 = Y1.
    static void PaddedCopy_YUYV(const PictureView& src, const PictureView& dst, uint32_t ulExtraColumns,
                                uint32_t ulExtraRows);

    // Black is Y = 0 throughout the engine, not 16.
    static void FillBlack_I420(const PictureView& dst);
};

} // namespace vantu
