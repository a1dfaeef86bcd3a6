/*
 * Copies or converts rectangles of a frame into a buffer by choosing a routine for the pair of
 * colour spaces. Blt and BltPadded crop both views to the rectangle; Blt hands them to Convert,
 * which looks in the routine table first and then turns to the colour conversion helper. The pixel
 * work runs inside Guarded, so a fault comes back as false. Rectangles must already be aligned to
 * the chroma, as BltDirtyRects does through PlaceDirtyRect.
 */
#include "render/common/picture_copier.h"

#include "core/os/fault_guard.h"
#include "render/common/render_object_helper.h"

#include <algorithm>

namespace vantu {
namespace {

using Helper = CRenderObjectHelper;
using enum ColorSpace;

// One direct conversion. szName is the text for the trace and need not match the function in
// pfnCopy.
struct RowRoutine
{
    ColorSpace from;
    ColorSpace to;
    Helper::Routine pfnCopy;
    const char* szName;
};

// UYVY_2_YUY2 serves both directions because swapping neighbouring bytes undoes itself, and
// YUY2_2_YUY2 copies either packed layout because it moves bytes unchanged. Each pair of spaces
// appears once, so the order of the rows does not matter.
constexpr RowRoutine kRowRoutines[] = {
    {kI420, kI420, Helper::YUV420Planar_2_YUV420Planar, "YUV420Planar_2_YUV420Planar_Safe"},
    {kI444, kI420, Helper::YUV444Planar_2_YUV420Planar, "YUV444Planar_2_YUV420Planar_Safe"},
    {kI444, kI444, Helper::YUV444Planar_2_YUV444Planar, "YUV444Planar_2_YUV444Planar_Safe"},
    {kI420, kNV12, Helper::YUV420Planar_2_NV12, "YUV420Planar_2_NV12_Safe"},
    {kNV12, kNV12, Helper::NV12_2_NV12, "NV12_2_NV12_Safe"},
    {kYUYV, kYUYV, Helper::YUY2_2_YUY2, "YUY2_2_YUY2_Safe"},
    {kUYVY, kYUYV, Helper::UYVY_2_YUY2, "UYVY_2_YUY2_Safe"},
    {kYUYV, kUYVY, Helper::UYVY_2_YUY2, "YUY2_2_UYVY_Safe"},
    {kUYVY, kUYVY, Helper::YUY2_2_YUY2, "UYVY_2_UYVY_Safe"},
    {kBGRA, kBGRA, Helper::X8R8G8B8_2_X8R8G8B8, "X8R8G8B8_2_X8R8G8B8_Safe"},
    {kBGRA, kBGR24, Helper::X8R8G8B8_2_R8G8B8, "X8R8G8B8_2_R8G8B8_Safe"},
    {kBGRA, kBGR555, Helper::X8R8G8B8_2_X1R5G5B5, "X8R8G8B8_2_X1R5G5B5_Safe"},
    {kBGRA, kBGR565, Helper::X8R8G8B8_2_R5G6B5, "X8R8G8B8_2_R5G6B5_Safe"},
    {kBGR24, kBGRA, Helper::R8G8B8_2_X8R8G8B8, "R8G8B8_2_X8R8G8B8_Safe"},
    {kBGR24, kBGR24, Helper::R8G8B8_2_R8G8B8, "R8G8B8_2_R8G8B8_Safe"},
    {kBGR24, kBGR555, Helper::R8G8B8_2_X1R5G5B5, "R8G8B8_2_X1R5G5B5_Safe"},
    {kBGR24, kBGR565, Helper::R8G8B8_2_R5G6B5, "R8G8B8_2_R5G6B5_Safe"},
};

const RowRoutine* FindRowRoutine(ColorSpace from, ColorSpace to)
{
    for (const RowRoutine& routine : kRowRoutines) {
        if (routine.from == from && routine.to == to)
            return &routine;
    }
    return nullptr;
}

bool IsRgb(ColorSpace space)
{
    return space == kBGRA || space == kBGR24 || space == kBGR555 || space == kBGR565;
}

bool IsPacked422(ColorSpace space)
{
    return space == kYUYV || space == kUYVY;
}

// The pairs left to the helper: any YUV to any RGB, and I420 to packed 4:2:2. Convert asks only
// after the table has had no match.
bool HasCscConversion(ColorSpace from, ColorSpace to)
{
    return (!IsRgb(from) && IsRgb(to)) || (from == kI420 && IsPacked422(to));
}

const char* OperationFor(ColorSpace destination)
{
    switch (destination) {
    case kI420: return "Blt_To_YUV420Planar";
    case kI444: return "Blt_To_YUV444Planar";
    case kNV12: return "Blt_To_NV12";
    case kYUYV: return "Blt_To_YUY2";
    case kUYVY: return "Blt_To_UYVY";
    case kBGR24: return "Blt_To_BGR_R8G8B8";
    case kBGR555: return "Blt_To_BGR_X1R5G5B5";
    case kBGR565: return "Blt_To_BGR_R5G6B5";
    default: return "Blt_To_BGR_X8R8G8B8";
    }
}

// The rows of rect that the picture has.
PictureView SourceOf(const RawDesc& raw, const BltRect& rect)
{
    // Alignment can ask for one row more than an odd height has: with 5 rows, a rectangle at y 4
    // of height 2 yields 1. source.y must not exceed the height, since the subtraction is
    // unsigned.
    const uint32_t ulRows = std::min<uint32_t>(rect.size.height, raw.ulHeight - rect.source.y);
    return raw.View().Crop(rect.source.x, rect.source.y, rect.size.width, ulRows);
}

PictureView DestinationOf(const PictureView& buffer, const BltRect& rect)
{
    return buffer.Crop(rect.destination.x, rect.destination.y, rect.size.width, rect.size.height);
}

} // namespace

bool CPictureCopier::Blt(const RawDesc& raw, const BltRect& rect, const PictureView& buffer) const
{
    const PictureView src = SourceOf(raw, rect);
    const PictureView dst = DestinationOf(buffer, rect);
    // Equal heights mean that the source has every row of the rectangle.
    if (src.ulHeight == dst.ulHeight)
        return Convert(raw.type, src, dst);

    const uint32_t ulWidth = src.ulWidth;
    const uint32_t ulRows = src.ulHeight;
    // The rows that exist go first, then the last of them once more into the row below. One extra
    // row is enough, because rounding to even adds no more than one past the end. A fault in the
    // first part skips the second.
    return Convert(raw.type, src, dst.Crop(0, 0, ulWidth, ulRows)) &&
           Convert(raw.type, src.Crop(0, ulRows - 1, ulWidth, 1), dst.Crop(0, ulRows, ulWidth, 1));
}

bool CPictureCopier::BltPadded(const RawDesc& raw, const BltRect& rect, const PictureView& buffer, VantuSize pad) const
{
    // Without padding the plain path does the work, and it also repeats a missing last row.
    if (pad.width == 0 && pad.height == 0)
        return Blt(raw, rect, buffer);

    const PictureView src = SourceOf(raw, rect);
    const PictureView dst = DestinationOf(buffer, rect);
    // Chosen by the source's layout alone, so the buffer must have the same one. Anything not
    // named here is treated as YUY2.
    const auto pfnCopy = src.space == kI420   ? CVideoHelper::PaddedCopy_I420
                         : src.space == kNV12 ? CVideoHelper::PaddedCopy_NV12
                         : src.space == kUYVY ? CVideoHelper::PaddedCopy_YUYV
                                              : Helper::YUY2_2_YUY2_Padded;
    // A row that the source lacks is counted as padding: 5 source rows, 6 in the rectangle and a
    // pad of 2 make 3 repeated rows.
    return Guarded([&] { pfnCopy(src, dst, pad.width, pad.height + dst.ulHeight - src.ulHeight); });
}

bool CPictureCopier::BltDirtyRects(const RawDesc& raw, std::span<const VantuRect> dirty, RawBufferType bufferType,
                                   const PictureView& buffer) const
{
    // An empty list succeeds without copying.
    return std::all_of(dirty.begin(), dirty.end(),
                       [&](const VantuRect& rect) { return Blt(raw, PlaceDirtyRect(raw, rect, bufferType), buffer); });
}

bool CPictureCopier::Convert(RawBufferType sourceType, const PictureView& src, const PictureView& dst) const
{
    const COperationTrace trace = TraceOwner{m_pOwner, "CRenderObjectBaseImp"}(OperationFor(dst.space));

    if (const RowRoutine* pRoutine = FindRowRoutine(src.space, dst.space)) {
        if (Guarded([&] { pRoutine->pfnCopy(src, dst); }))
            return true;
        // I420 and NV12 buffers accept several source layouts, so the trace names the source too.
        // YV12 has to be told by its raw type, because its view has the same colour space as I420.
        if (dst.space != kI420 && dst.space != kNV12)
            return trace.Error(" CRenderObjectHelper::%s occur an exception!", pRoutine->szName);
        return trace.Error(" CRenderObjectHelper::%s (from %s) occur an exception!", pRoutine->szName,
                           sourceType == RawBufferType::kYV12 ? "YV12" : ColorSpaceName(src.space));
    }

    if (m_pCscHelper && HasCscConversion(src.space, dst.space)) {
        return Guarded([&] { m_pCscHelper->Convert(src, dst); }) ||
               trace.Error(" m_pCscHelper->%s occur an exception!", CCscHelper::NameOf(src.space, dst.space).szText);
    }

    // Pairs that neither the table nor the helper covers end here, such as BGRA to NV12, and so
    // does YUV to RGB when there is no helper.
    if (dst.space != kI420 || IsRgb(src.space))
        trace.Error(" unsupported source type! type = %d.", int(sourceType));
    return true;
}

} // namespace vantu
