// The pixel formats of Direct3D 9 surfaces that a frame can be copied into.
#pragma once

#include "render/common/operation_trace.h"
#include "render/common/raw_desc.h"

#include <d3d9.h>

#include <optional>
#include <span>

namespace vantu {

constexpr D3DFORMAT FourCC(const char (&sz)[5])
{
    return D3DFORMAT(MAKEFOURCC(sz[0], sz[1], sz[2], sz[3]));
}

// The formats that Direct3D numbers stay below 256; a FourCC has its second character here.
constexpr uint32_t kFourCCSecondChar = 0xFF00;

constexpr bool IsFourCC(D3DFORMAT format)
{
    return (format & kFourCCSecondChar) != 0;
}

struct FourCCText
{
    char sz[5];
};

FourCCText TextOf(D3DFORMAT fourcc);

// The FourCC that names a YUV frame type; D3DFMT_UNKNOWN for any other type.
D3DFORMAT RootFourCC(RawBufferType type);

// The surface formats that a picture of that format can be copied into, best first.
std::span<const D3DFORMAT> GetCompatibleFourCCs(D3DFORMAT root);

std::optional<RawBufferType> BufferTypeOf(D3DFORMAT format);

// In the first plane.
ptrdiff_t BytesPerPixel(RawBufferType type);

// Whether a guarded LockRect gave pixels; traced if not.
[[nodiscard]] bool CheckLock(const CallResult& result, const D3DLOCKED_RECT& dr, const COperationTrace& trace);

// The planes of a whole surface, given a lock of the rectangle that starts at corner.
PictureView LocateSurfacePlanes(RawBufferType type, const D3DLOCKED_RECT& locked, VantuPoint corner, VantuSize surface);

} // namespace vantu
