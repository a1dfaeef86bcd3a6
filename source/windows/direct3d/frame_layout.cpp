/*
 * Sorts raw buffer types into texture layouts and supplies the names that traces use for them.
 * Both tables are indexed directly by enum value without a range check, so a new enumerator needs
 * its entry at the same position.
 */
#include "windows/direct3d/frame_layout.h"

namespace vantu {
namespace {

// By FrameLayout.
constexpr FrameLayoutNames kLayoutNames[] = {
    {"RGB", "Packed", "Blt_To_..."},
    {"YUV420Planar", "YUV420Planar", "Blt_To_YUV420Planar"},
    {"YUV422Packed", "YUV422Packed", "Blt_To_..."},
    {"NV12", "NV12", "NV12_2_NV12_Safe"},
    {"YUV444Planar", "YUV444Planar", "YUV444Planar_2_YUV444Planar_Safe"},
};

// By RawBufferType; empty where the step's own name says it all.
constexpr const char* kTypeSuffixes[] = {" X8R8G8B8", " R8G8B8", " R5G6B5", " X1R5G5B5", " I420", " YV12", " YUY2",
                                         " UYVY",     "",        " IMC1",   " IMC3",     " IMC2", " IMC4", ""};

} // namespace

// Types that differ only in plane or byte order share a layout, such as I420 and YV12. Callers
// must handle the empty result.
std::optional<FrameLayout> FrameLayoutOf(RawBufferType type)
{
    switch (type) {
    case RawBufferType::kX8R8G8B8:
    case RawBufferType::kR8G8B8: return FrameLayout::kRGB;
    case RawBufferType::kI420:
    case RawBufferType::kYV12: return FrameLayout::kYUV420Planar;
    case RawBufferType::kYUY2:
    case RawBufferType::kUYVY: return FrameLayout::kYUV422Packed;
    case RawBufferType::kNV12: return FrameLayout::kNV12;
    case RawBufferType::kI444: return FrameLayout::kYUV444Planar;
    default: return std::nullopt;
    }
}

const FrameLayoutNames& NamesOf(FrameLayout layout)
{
    return kLayoutNames[size_t(layout)];
}

bool TraceFillFailure(const COperationTrace& trace, const char* szFillPrefix, const char* szFill, RawBufferType type)
{
    // For I420, "FillRawBuffer_2_" and "YUV420Planar" give ", FillRawBuffer_2_YUV420Planar I420
    // failed!".
    return trace.Error(", %s%s%s failed!", szFillPrefix, szFill, kTypeSuffixes[size_t(type)]);
}

} // namespace vantu
