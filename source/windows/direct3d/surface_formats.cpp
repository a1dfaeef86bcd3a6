/*
 * Maps frame types to Direct3D 9 surface formats and back, and finds the planes inside a locked
 * surface. A frame type goes through RootFourCC to a FourCC, for which GetCompatibleFourCCs lists
 * the surfaces to try; BufferTypeOf turns a surface's format into the type that
 * LocateSurfacePlanes needs. CheckLock belongs between the lock and LocateSurfacePlanes, which
 * does arithmetic on pBits without testing it.
 */
#include "windows/direct3d/surface_formats.h"

namespace vantu {
namespace {

using enum RawBufferType;

constexpr D3DFORMAT kFor420[] = {FourCC("I420"), FourCC("IYUV"), FourCC("YV12"), FourCC("NV12"),
                                 FourCC("IMC1"), FourCC("IMC3"), FourCC("IMC2"), FourCC("IMC4")};
constexpr D3DFORMAT kForNV12[] = {FourCC("NV12")};
constexpr D3DFORMAT kFor444[] = {FourCC("I420"), FourCC("IYUV"), FourCC("YV12"), FourCC("IMC1"),
                                 FourCC("IMC3"), FourCC("IMC2"), FourCC("IMC4")};
// The frame's own byte order comes first; the UYVY family after it holds the same samples in
// another order.
constexpr D3DFORMAT kForYUY2[] = {FourCC("YUY2"), FourCC("YUNV"), FourCC("V422"), FourCC("YUYV"),
                                  FourCC("UYVY"), FourCC("Y422"), FourCC("UYNV"), FourCC("HDYC")};
constexpr D3DFORMAT kForUYVY[] = {FourCC("UYVY"), FourCC("Y422"), FourCC("UYNV"), FourCC("HDYC"),
                                  FourCC("YUY2"), FourCC("YUNV"), FourCC("V422"), FourCC("YUYV")};

struct SurfaceFormat
{
    D3DFORMAT format;
    RawBufferType type;
};

// Several FourCCs share one type, so a type does not tell which format a surface had.
// D3DFMT_A8R8G8B8 is absent: a caller that wants it treated as X8R8G8B8 must map it first.
constexpr SurfaceFormat kSurfaceFormats[] = {
    {D3DFMT_X8R8G8B8, kX8R8G8B8}, {D3DFMT_R8G8B8, kR8G8B8}, {D3DFMT_R5G6B5, kR5G6B5}, {D3DFMT_X1R5G5B5, kX1R5G5B5},
    {FourCC("YUY2"), kYUY2},      {FourCC("YUYV"), kYUY2},  {FourCC("YUNV"), kYUY2},  {FourCC("V422"), kYUY2},
    {FourCC("UYVY"), kUYVY},      {FourCC("UYNV"), kUYVY},  {FourCC("Y422"), kUYVY},  {FourCC("HDYC"), kUYVY},
    {FourCC("I420"), kI420},      {FourCC("IYUV"), kI420},  {FourCC("YV12"), kYV12},  {FourCC("NV12"), kNV12},
    {FourCC("IMC1"), kIMC1},      {FourCC("IMC3"), kIMC3},  {FourCC("IMC2"), kIMC2},  {FourCC("IMC4"), kIMC4},
};

// The IMC planes start on multiples of this many rows.
constexpr ptrdiff_t kImcRowAlignment = 16;

ptrdiff_t AlignedRows(ptrdiff_t rows)
{
    // The mask works only while the alignment is a power of two: 1080 + 15 = 1095 becomes 1088,
    // and 1088 stays 1088.
    return (rows + kImcRowAlignment - 1) & ~(kImcRowAlignment - 1);
}

} // namespace

FourCCText TextOf(D3DFORMAT fourcc)
{
    // The lowest byte is the first character. The fifth has no initializer and so becomes zero,
    // which ends the string.
    return {{char(fourcc), char(fourcc >> 8), char(fourcc >> 16), char(fourcc >> 24)}};
}

D3DFORMAT RootFourCC(RawBufferType type)
{
    switch (type) {
    case kI420: return FourCC("I420");
    case kYV12: return FourCC("YV12");
    case kYUY2: return FourCC("YUY2");
    case kUYVY: return FourCC("UYVY");
    case kNV12: return FourCC("NV12");
    case kI444: return FourCC("I444");
    default: return D3DFMT_UNKNOWN;
    }
}

std::span<const D3DFORMAT> GetCompatibleFourCCs(D3DFORMAT root)
{
    switch (DWORD{root}) {
    case FourCC("I420"):
    case FourCC("YV12"): return kFor420;
    case FourCC("NV12"): return kForNV12;
    case FourCC("I444"): return kFor444;
    case FourCC("YUY2"): return kForYUY2;
    case FourCC("UYVY"): return kForUYVY;
    // RootFourCC's D3DFMT_UNKNOWN ends up here too, as an empty list.
    default: return {};
    }
}

std::optional<RawBufferType> BufferTypeOf(D3DFORMAT format)
{
    for (const SurfaceFormat& entry : kSurfaceFormats) {
        if (entry.format == format)
            return entry.type;
    }
    return std::nullopt;
}

ptrdiff_t BytesPerPixel(RawBufferType type)
{
    switch (type) {
    case kX8R8G8B8: return 4;
    case kR8G8B8: return 3;
    case kR5G6B5:
    case kX1R5G5B5:
    case kYUY2:
    case kUYVY: return 2;
    default: return 1;
    }
}

bool CheckLock(const CallResult& result, const D3DLOCKED_RECT& dr, const COperationTrace& trace)
{
    if (!trace.CheckNoFault(result, "SafeLockRect"))
        return false;
    if (FAILED(result.hr))
        return trace.Error(" LockRect failed! errorcode = 0x%x.", result.hr);
    return dr.pBits || trace.Error(" NULL == dr.pBits.");
}

PictureView LocateSurfacePlanes(RawBufferType type, const D3DLOCKED_RECT& locked, VantuPoint corner, VantuSize surface)
{
    const ptrdiff_t pitch = locked.Pitch;
    const ptrdiff_t height = surface.height;
    // The lock points at the corner's pixel, so going back by its rows and bytes gives the
    // surface's first byte. With corner (16, 8), a pitch of 2560 and four bytes a pixel, that is
    // 20480 + 64 bytes.
    const uint8_t* const pBase =
        static_cast<uint8_t*>(locked.pBits) - pitch * corner.y - corner.x * BytesPerPixel(type);
    const auto planar = [&](ptrdiff_t firstOffset, ptrdiff_t secondOffset, ptrdiff_t chromaPitch) {
        const PictureView view =
            PictureView::Planar(ColorSpaceOf(type), pBase, pBase + firstOffset, pBase + secondOffset, locked.Pitch,
                                int32_t(chromaPitch), surface.width, surface.height);
        const bool bVFirst = type == kYV12 || type == kIMC1 || type == kIMC2;
        return bVFirst ? view.ChromaSwapped() : view;
    };

    switch (type) {
    case kI420:
    // With a pitch of 640 and 480 rows, luma takes 307200 bytes and each chroma plane a quarter of
    // that, so the second one starts at 384000.
    case kYV12: return planar(pitch * height, pitch * height * 5 / 4, pitch / 2);
    case kNV12: return planar(pitch * height, pitch * height, pitch);
    case kIMC1:
    // For 1080 rows the chroma planes start at row 1088 and at row 1632, which is 1620 rounded up.
    case kIMC3: return planar(pitch * AlignedRows(height), pitch * AlignedRows(height * 3 / 2), pitch);
    case kIMC2:
    // Both chroma planes share the same rows, the second one half a pitch to the right.
    case kIMC4: return planar(pitch * AlignedRows(height), pitch * AlignedRows(height) + pitch / 2, pitch);
    default: return planar(0, 0, pitch);
    }
}

} // namespace vantu
