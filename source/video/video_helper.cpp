#include "video/video_helper.h"

#include <algorithm>
#include <string.h>

namespace vantu {
namespace {

constexpr uint8_t kBlackLuma = 0;
constexpr uint8_t kNeutralChroma = 128;

void CopyPlane(const PictureView& src, const PictureView& dst, size_t plane, size_t rowBytes, uint32_t ulRows)
{
    for (uint32_t y = 0; y < ulRows; ++y)
        memcpy(dst.Row(plane, y), src.Row(plane, y), rowBytes);
}

void FillPlane(const PictureView& dst, size_t plane, size_t rowBytes, uint32_t ulRows, uint8_t value)
{
    for (uint32_t y = 0; y < ulRows; ++y)
        memset(dst.Row(plane, y), value, rowBytes);
}

// Copies rows of kGroup-byte groups and pads each with its last group.
template <size_t kGroup>
void PaddedCopyPlane(const PictureView& src, const PictureView& dst, size_t plane, size_t rowBytes, uint32_t ulRows,
                     uint32_t ulExtraGroups, uint32_t ulExtraRows)
{
    if (rowBytes < kGroup || ulRows == 0)
        return;

    for (uint32_t y = 0; y < ulRows + ulExtraRows; ++y) {
        const uint8_t* pSrc = src.Row(plane, std::min(y, ulRows - 1));
        uint8_t* pDst = dst.Row(plane, y);
        memcpy(pDst, pSrc, rowBytes);

        uint8_t last[kGroup];
        memcpy(last, pSrc + rowBytes - kGroup, kGroup);
        if constexpr (kGroup == 4) // U Y0 V Y1: the edge pixel is Y1
            last[1] = last[3];
        for (size_t i = 0; i < ulExtraGroups; ++i)
            memcpy(pDst + rowBytes + i * kGroup, last, kGroup);
    }
}

template <size_t kBlue, size_t kRed>
void DropAlpha(const PictureView& src, const PictureView& dst)
{
    const uint32_t ulWidth = src.ulWidth;
    for (uint32_t y = 0; y < src.ulHeight; ++y) {
        const uint8_t* pSrc = src.Row(0, y);
        uint8_t* pDst = dst.Row(0, y);
        for (uint32_t x = 0; x < ulWidth; ++x, pSrc += 4, pDst += 3) {
            pDst[0] = pSrc[kBlue];
            pDst[1] = pSrc[1];
            pDst[2] = pSrc[kRed];
        }
    }
}

} // namespace

void CVideoHelper::BlendBGRA_2_BGR24(const PictureView& src, const PictureView& canvas)
{
    const uint32_t ulWidth = src.ulWidth;
    for (uint32_t y = 0; y < src.ulHeight; ++y) {
        const uint8_t* pSrc = src.Row(0, y);
        uint8_t* pDst = canvas.Row(0, y);
        for (uint32_t x = 0; x < ulWidth; ++x, pSrc += 4, pDst += 3) {
            const unsigned alpha = pSrc[3];
            if (alpha == 0)
                continue;
            for (size_t i = 0; i < 3; ++i)
                pDst[i] = uint8_t(pSrc[i] * alpha / 256 + pDst[i] * (255 - alpha) / 256);
        }
    }
}

void CVideoHelper::CopyRect32(const PictureView& src, const PictureView& dst)
{
    CopyPlane(src, dst, 0, size_t(src.ulWidth) * 4, src.ulHeight);
}

void CVideoHelper::BGRA_2_BGR24(const PictureView& src, const PictureView& dst)
{
    DropAlpha<0, 2>(src, dst);
}

void CVideoHelper::RGBA_2_BGR24(const PictureView& src, const PictureView& dst)
{
    DropAlpha<2, 0>(src, dst);
}

void CVideoHelper::Copy_I420(const PictureView& src, const PictureView& dst)
{
    CopyPlane(src, dst, 0, src.ulWidth, src.ulHeight);
    for (size_t plane : {1, 2})
        CopyPlane(src, dst, plane, src.ulWidth / 2, src.ulHeight / 2);
}

void CVideoHelper::PaddedCopy_I420(const PictureView& src, const PictureView& dst, uint32_t ulExtraColumns,
                                   uint32_t ulExtraRows)
{
    PaddedCopyPlane<1>(src, dst, 0, src.ulWidth, src.ulHeight, ulExtraColumns, ulExtraRows);
    for (size_t plane : {1, 2})
        PaddedCopyPlane<1>(src, dst, plane, src.ulWidth / 2, src.ulHeight / 2, ulExtraColumns / 2, ulExtraRows / 2);
}

void CVideoHelper::PaddedCopy_NV12(const PictureView& src, const PictureView& dst, uint32_t ulExtraColumns,
                                   uint32_t ulExtraRows)
{
    PaddedCopyPlane<1>(src, dst, 0, src.ulWidth, src.ulHeight, ulExtraColumns, ulExtraRows);
    PaddedCopyPlane<2>(src, dst, 1, src.ulWidth, src.ulHeight / 2, ulExtraColumns / 2, ulExtraRows / 2);
}

void CVideoHelper::PaddedCopy_YUYV(const PictureView& src, const PictureView& dst, uint32_t ulExtraColumns,
                                   uint32_t ulExtraRows)
{
    PaddedCopyPlane<4>(src, dst, 0, size_t(src.ulWidth) * 2, src.ulHeight, ulExtraColumns / 2, ulExtraRows);
}

void CVideoHelper::FillBlack_I420(const PictureView& dst)
{
    FillPlane(dst, 0, dst.ulWidth, dst.ulHeight, kBlackLuma);
    for (size_t plane : {1, 2})
        FillPlane(dst, plane, dst.ulWidth / 2, dst.ulHeight / 2, kNeutralChroma);
}

} // namespace vantu
