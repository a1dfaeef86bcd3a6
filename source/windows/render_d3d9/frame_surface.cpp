#include "windows/render_d3d9/frame_surface.h"

#include "render/common/window_geometry.h"
#include "render/object/ro_regions.h"
#include "windows/direct3d/frame_layout.h"
#include "windows/direct3d/surface_formats.h"

namespace vantu {
namespace {

// A 4:4:4 region is held as it is, and goes into a 4:2:0 surface only if it splits none of that surface's samples.
bool SuitsYuvSurface(const RawDesc& raw)
{
    const VantuRect& region = raw.region;
    if (raw.type == RawBufferType::kI444)
        return ((region.x | region.y | region.width | region.height) & 1) == 0;
    return IsChromaSubsampled(raw.type);
}

struct FillNames
{
    const char* szStep;
    const char* szCopy;
};

FillNames NamesFor(RawBufferType bufferType)
{
    switch (ColorSpaceOf(bufferType)) {
    case ColorSpace::kI420: return {"YUV420Planar", "Blt_To_YUV420Planar"};
    case ColorSpace::kNV12: return {"NV12", "Blt_To_NV12"};
    default: return {"Packed", "Blt_To_..."};
    }
}

constexpr const char* kFreeInPrepare = "Vantu::CRenderObject_Direct3D9::PrepareRawBuffer_Fixed";

} // namespace

bool CD3d9FrameSurface::IsYuv() const
{
    return IsFourCC(m_format);
}

bool CD3d9FrameSurface::Prepare(const RawDesc& raw, bool& bCreated)
{
    const COperationTrace trace = m_trace("PrepareRawBuffer_Fixed");
    const EvenSize even = GetEvenSize(raw.region, raw.type);
    if (!m_pRawSurface || !Fits(raw, even.size, trace)) {
        Free(kFreeInPrepare);
        if (!FrameLayoutOf(raw.type))
            return trace.Error(", unsupported bbt! bbt = %d.", int(raw.type));
        if (!(SuitsYuvSurface(raw) && CreateYuv(RootFourCC(raw.type), even.size, trace)) &&
            !CreateRgb(even.size, trace))
            return false;
        if (!ReadDesc(trace))
            return false;
        bCreated = true;
    }

    bCreated |= even.placement != m_held.placement;
    m_bbtRaw = raw.type;
    m_held = even;
    return true;
}

bool CD3d9FrameSurface::Fits(const RawDesc& raw, VantuSize size, const COperationTrace& trace) const
{
    if (size != m_held.size)
        trace.Info(", Raw size change! (%d,%d)->(%d,%d).", m_held.size.width, m_held.size.height, size.width,
                   size.height);
    else if (raw.type != m_bbtRaw)
        trace.Info(", bbt change! (%d)->(%d).", int(m_bbtRaw), int(raw.type));
    else if (IsYuv() ? !SuitsYuvSurface(raw) : m_format != m_device.BackBufferFormat())
        trace.Info(", rgb format unmatch! (%d)->(%d).", m_format, m_device.BackBufferFormat());
    else
        return true;
    return false;
}

bool CD3d9FrameSurface::CreateYuv(D3DFORMAT root, VantuSize size, const COperationTrace& trace)
{
    for (const D3DFORMAT fourcc : GetCompatibleFourCCs(root)) {
        const HRESULT hr = Create(fourcc, size);
        if (SUCCEEDED(hr)) {
            trace.Info(", Raw Surface is created! width = %d,height = %d,fourcc = 0x%x(%s),rootfourcc = 0x%x(%s).",
                       size.width, size.height, fourcc, TextOf(fourcc).sz, root, TextOf(root).sz);
            return true;
        }
        trace.Info(", try create 0x%x(%s) surface failed! width = %d,height = %d,errorcode = 0x%x.", fourcc,
                   TextOf(fourcc).sz, size.width, size.height, TraceCode(hr));
    }
    trace.Info(", create surface according to rootfourcc 0x%x(%s) failed!", root, TextOf(root).sz);
    trace.Info(", create surface with screen format.");
    return false;
}

bool CD3d9FrameSurface::CreateRgb(VantuSize size, const COperationTrace& trace)
{
    const HRESULT hr = Create(m_device.BackBufferFormat(), size);
    if (FAILED(hr)) {
        return trace.Error(", CreateOffscreenPlainSurface failed! format = %d,width = %d,height = %d,errorcode = 0x%x.",
                           m_format, size.width, size.height, TraceCode(hr));
    }
    trace.Info(", Raw Surface is created! width = %d,height = %d,fourcc = BI_RGB.", size.width, size.height);
    return true;
}

// The format is the one the driver reports, which the fill follows. A surface that cannot describe itself is not used.
bool CD3d9FrameSurface::ReadDesc(const COperationTrace& trace)
{
    D3DSURFACE_DESC desc{};
    if (!trace.Check(m_pRawSurface->GetDesc(&desc), "GetDesc")) {
        Free(kFreeInPrepare);
        return false;
    }
    m_format = desc.Format;
    return true;
}

HRESULT CD3d9FrameSurface::Create(D3DFORMAT format, VantuSize size)
{
    m_format = format;
    return m_device->CreateOffscreenPlainSurface(size.width, size.height, format, D3DPOOL_DEFAULT, m_pRawSurface.Put(),
                                                 nullptr);
}

bool CD3d9FrameSurface::Fill(const CPictureCopier& copier, const RawDesc& raw, std::span<const VantuRect> dirty) const
{
    const COperationTrace trace = m_trace("FillRawBuffer_Fixed");
    const auto bufferType = BufferTypeOf(m_format);
    if (!bufferType)
        return trace.Error(" unknown Raw surface format! format = %d.", m_format);
    return FillAs(*bufferType, copier, raw, dirty) ||
           TraceFillFailure(trace, "FillRawBuffer_Fixed_2_", NamesFor(*bufferType).szStep, *bufferType);
}

bool CD3d9FrameSurface::FillAs(RawBufferType bufferType, const CPictureCopier& copier, const RawDesc& raw,
                               std::span<const VantuRect> dirty) const
{
    const FillNames names = NamesFor(bufferType);
    const COperationTrace trace = m_trace("FillRawBuffer_Fixed_2_", names.szStep);
    const BltRect bound = PlaceDirtyRect(raw, BoundingRect(dirty), bufferType);
    const RECT locked = VantuRect_2_RECT(bound.DestinationRect());

    D3DLOCKED_RECT dr{};
    if (!CheckLock(SafeCall([&] { return m_pRawSurface->LockRect(&dr, &locked, 0); }), dr, trace))
        return false;
    const bool bCopied = copier.BltDirtyRects(raw, dirty, bufferType,
                                              LocateSurfacePlanes(bufferType, dr, bound.destination, m_held.size));
    m_pRawSurface->UnlockRect();
    return bCopied || trace.Error(" %s occur an exception!", names.szCopy);
}

} // namespace vantu
