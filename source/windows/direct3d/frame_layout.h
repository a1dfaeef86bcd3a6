#pragma once

#include "core/frames/pixel_layout.h"
#include "render/common/operation_trace.h"
#include "render/common/raw_desc.h"

#include <optional>

namespace vantu {

// The families of frames that are held in the same kind of textures.
enum class FrameLayout
{
    kRGB,
    kYUV420Planar,
    kYUV422Packed,
    kNV12,
    kYUV444Planar,
};

// Nothing for the types that only buffers have.
std::optional<FrameLayout> FrameLayoutOf(RawBufferType type);

// How the traces call a layout's steps.
struct FrameLayoutNames
{
    const char* szPrepare; // PrepareRawBuffer_...
    const char* szFill;    // FillRawBuffer_2_...
    const char* szCopy;
};

const FrameLayoutNames& NamesOf(FrameLayout layout);

// Traces that the step szFillPrefix + szFill failed for a buffer of the type, and returns false.
[[nodiscard]] bool TraceFillFailure(const COperationTrace& trace, const char* szFillPrefix, const char* szFill,
                                    RawBufferType type);

// How one plane's texture is smaller than the picture.
struct PlaneDivisors
{
    int32_t x = 1;
    int32_t y = 1;

    VantuSize Of(VantuSize picture) const { return {picture.width / x, picture.height / y}; }
};

} // namespace vantu
