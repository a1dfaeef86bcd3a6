/*
 * The row routines behind CPictureCopier's table: plain copies, packing and widening of RGB, and
 * rearranging of YUV samples. They take their size from src, so dst must have room for as much,
 * and they address rows through the views, so the two pitches may differ. Whole-word work assumes
 * little-endian order. The YUV routines work in pairs of pixels and expect even sizes wherever
 * chroma is halved.
 */
#include "render/common/render_object_helper.h"

#include <algorithm>
#include <cstring>

namespace vantu {
namespace {

constexpr uint32_t kOpaque = 0xFF000000;
constexpr size_t kPairBytes = 4;

// Goes through memcpy because pixel rows need not be aligned for T; reading through a cast pointer
// would be undefined.
template <typename T>
T Load(const uint8_t* pBytes)
{
    T value;
    std::memcpy(&value, pBytes, sizeof(value));
    return value;
}

template <typename T>
void Store(uint8_t* pBytes, T value)
{
    std::memcpy(pBytes, &value, sizeof(value));
}

// Copies row by row, since rowBytes leaves out any padding and the pitches can differ.
void CopyPlane(const PictureView& src, const PictureView& dst, size_t plane, size_t rowBytes, uint32_t ulRows)
{
    for (uint32_t y = 0; y < ulRows; ++y)
        std::memcpy(dst.Row(plane, y), src.Row(plane, y), rowBytes);
}

// Calls convert(source row, destination row, width) with everything in registers, so that the rows can be vectorised.
template <typename ConvertRow>
void ConvertRows(const PictureView& src, const PictureView& dst, ConvertRow convert)
{
    for (uint32_t y = 0; y < src.ulHeight; ++y)
        convert(src.Row(0, y), dst.Row(0, y), size_t{src.ulWidth});
}

// Keeps the top five bits of each channel and sets the spare top bit. Blue 255, green 128, red 64
// gives 0x8000 | 0x2000 | 0x200 | 0x1F = 0xA21F.
uint16_t Pack555(const uint8_t* pBgr)
{
    return uint16_t(0x8000 | (pBgr[2] >> 3) << 10 | (pBgr[1] >> 3) << 5 | pBgr[0] >> 3);
}

// Green keeps six bits here: blue 255, green 128, red 64 gives 0x4000 | 0x400 | 0x1F = 0x441F.
uint16_t Pack565(const uint8_t* pBgr)
{
    return uint16_t((pBgr[2] >> 3) << 11 | (pBgr[1] >> 2) << 5 | pBgr[0] >> 3);
}

template <size_t kSourceBytes, uint16_t (*Pack)(const uint8_t*)>
void PackRow(const uint8_t* pSrc, uint8_t* pDst, size_t width)
{
    size_t x = 0;
    // Two pixels go out in one store, the first in the low half so that it comes first in memory.
    for (; x + 2 <= width; x += 2, pSrc += 2 * kSourceBytes, pDst += sizeof(uint32_t))
        Store<uint32_t>(pDst, Pack(pSrc) | uint32_t{Pack(pSrc + kSourceBytes)} << 16);
    // An odd last pixel is stored as two bytes, so nothing is written past the row.
    if (x < width)
        Store(pDst, Pack(pSrc));
}

// Three words become four pixels.
void WidenRow(const uint8_t* pSrc, uint8_t* pDst, size_t width)
{
    size_t x = 0;
    for (; x + 4 <= width; x += 4, pSrc += 12, pDst += 16) {
        // In memory order a holds B0 G0 R0 B1, b holds G1 R1 B2 G2 and c holds R2 B3 G3 R3.
        const uint32_t a = Load<uint32_t>(pSrc), b = Load<uint32_t>(pSrc + 4), c = Load<uint32_t>(pSrc + 8);
        Store(pDst, a | kOpaque);
        // B1 comes from the top of a, G1 and R1 from b. The B2 that lands in the top byte is
        // overwritten by the opaque alpha, as are the stray bytes in the other stores.
        Store(pDst + 4, a >> 24 | b << 8 | kOpaque);
        Store(pDst + 8, b >> 16 | c << 16 | kOpaque);
        Store(pDst + 12, c >> 8 | kOpaque);
    }
    // The last one to three pixels are read byte by byte, because a word load would run past the
    // end of a 24-bit row.
    for (; x < width; ++x, pSrc += 3, pDst += 4)
        Store(pDst, pSrc[0] | pSrc[1] << 8 | pSrc[2] << 16 | kOpaque);
}

// Exchanges the two bytes in each half of the word, so 0x44332211 becomes 0x33441122. Doing it
// twice restores the input, which lets one routine serve both directions. An odd last pixel is not
// written.
void SwapLumaAndChroma(const uint8_t* pSrc, uint8_t* pDst, size_t width)
{
    for (size_t i = 0; i < width / 2 * kPairBytes; i += kPairBytes) {
        const uint32_t ulPair = Load<uint32_t>(pSrc + i);
        Store(pDst + i, (ulPair & 0x00FF00FF) << 8 | (ulPair >> 8 & 0x00FF00FF));
    }
}

void InterleaveRow(const uint8_t* pU, const uint8_t* pV, uint8_t* pDst, size_t count)
{
    for (size_t x = 0; x < count; ++x) {
        pDst[2 * x] = pU[x];
        pDst[2 * x + 1] = pV[x];
    }
}

void TakeEvenBytes(const uint8_t* pSrc, uint8_t* pDst, size_t count)
{
    for (size_t x = 0; x < count; ++x)
        pDst[x] = pSrc[2 * x];
}

} // namespace

void CRenderObjectHelper::X8R8G8B8_2_X8R8G8B8(const PictureView& src, const PictureView& dst)
{
    CVideoHelper::CopyRect32(src, dst);
}

void CRenderObjectHelper::X8R8G8B8_2_R8G8B8(const PictureView& src, const PictureView& dst)
{
    CVideoHelper::BGRA_2_BGR24(src, dst);
}

void CRenderObjectHelper::X8R8G8B8_2_X1R5G5B5(const PictureView& src, const PictureView& dst)
{
    ConvertRows(src, dst, PackRow<4, Pack555>);
}

void CRenderObjectHelper::X8R8G8B8_2_R5G6B5(const PictureView& src, const PictureView& dst)
{
    ConvertRows(src, dst, PackRow<4, Pack565>);
}

void CRenderObjectHelper::R8G8B8_2_X8R8G8B8(const PictureView& src, const PictureView& dst)
{
    ConvertRows(src, dst, WidenRow);
}

void CRenderObjectHelper::R8G8B8_2_R8G8B8(const PictureView& src, const PictureView& dst)
{
    CopyPlane(src, dst, 0, size_t{src.ulWidth} * 3, src.ulHeight);
}

void CRenderObjectHelper::R8G8B8_2_X1R5G5B5(const PictureView& src, const PictureView& dst)
{
    ConvertRows(src, dst, PackRow<3, Pack555>);
}

void CRenderObjectHelper::R8G8B8_2_R5G6B5(const PictureView& src, const PictureView& dst)
{
    ConvertRows(src, dst, PackRow<3, Pack565>);
}

void CRenderObjectHelper::YUY2_2_YUY2(const PictureView& src, const PictureView& dst)
{
    CopyPlane(src, dst, 0, size_t{src.ulWidth} * 2, src.ulHeight);
}

void CRenderObjectHelper::UYVY_2_YUY2(const PictureView& src, const PictureView& dst)
{
    ConvertRows(src, dst, SwapLumaAndChroma);
}

void CRenderObjectHelper::YUV420Planar_2_YUV420Planar(const PictureView& src, const PictureView& dst)
{
    CVideoHelper::Copy_I420(src, dst);
}

void CRenderObjectHelper::YUV420Planar_2_NV12(const PictureView& src, const PictureView& dst)
{
    CopyPlane(src, dst, 0, src.ulWidth, src.ulHeight);
    // Chroma has half the rows and half the columns; each U and V pair fills two bytes of the
    // single chroma plane.
    for (uint32_t y = 0; y < src.ulHeight / 2; ++y)
        InterleaveRow(src.Row(1, y), src.Row(2, y), dst.Row(1, y), src.ulWidth / 2);
}

void CRenderObjectHelper::YUV444Planar_2_YUV444Planar(const PictureView& src, const PictureView& dst)
{
    for (size_t plane = 0; plane < src.planes.size(); ++plane)
        CopyPlane(src, dst, plane, src.ulWidth, src.ulHeight);
}

// Chroma is picked, not averaged: each 2 x 2 block keeps its top left sample. A 4 x 4 picture
// takes columns 0 and 2 of rows 0 and 2.
void CRenderObjectHelper::YUV444Planar_2_YUV420Planar(const PictureView& src, const PictureView& dst)
{
    CopyPlane(src, dst, 0, src.ulWidth, src.ulHeight);
    for (size_t plane = 1; plane < src.planes.size(); ++plane) {
        for (uint32_t y = 0; y < src.ulHeight / 2; ++y)
            TakeEvenBytes(src.Row(plane, 2 * y), dst.Row(plane, y), src.ulWidth / 2);
    }
}

void CRenderObjectHelper::NV12_2_NV12(const PictureView& src, const PictureView& dst)
{
    CopyPlane(src, dst, 0, src.ulWidth, src.ulHeight);
    // A chroma row is as many bytes as a luma row, half as many samples of two bytes each.
    CopyPlane(src, dst, 1, src.ulWidth, src.ulHeight / 2);
}

// The extra columns and rows are written beyond src's size in dst, so the memory behind that view
// must have room for them. Extra columns come in pairs, and an odd one is dropped.
void CRenderObjectHelper::YUY2_2_YUY2_Padded(const PictureView& src, const PictureView& dst, uint32_t ulExtraColumns,
                                             uint32_t ulExtraRows)
{
    const size_t rowBytes = size_t{src.ulWidth} * 2;
    // Without a whole pair, pLast would point before the row; without rows, ulHeight - 1 would
    // wrap round.
    if (rowBytes < kPairBytes || src.ulHeight == 0)
        return;

    for (uint32_t y = 0; y < src.ulHeight + ulExtraRows; ++y) {
        // Rows past the end read the last one again: 3 rows and 1 extra give 0, 1, 2, 2.
        const uint8_t* pRow = src.Row(0, std::min(y, src.ulHeight - 1));
        const uint8_t* pLast = pRow + rowBytes - kPairBytes;
        // The last pair is Y0 U Y1 V. The padding repeats its right-hand pixel, so Y1 takes both
        // luma places and the chroma stays.
        const uint8_t pad[kPairBytes] = {pLast[2], pLast[1], pLast[2], pLast[3]};
        std::memcpy(dst.Row(0, y), pRow, rowBytes);
        for (uint32_t pair = 0; pair < ulExtraColumns / 2; ++pair)
            std::memcpy(dst.Row(0, y) + rowBytes + pair * kPairBytes, pad, kPairBytes);
    }
}

} // namespace vantu
