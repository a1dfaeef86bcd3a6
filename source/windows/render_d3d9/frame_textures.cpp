#include "windows/render_d3d9/frame_textures.h"

#include "render/object/ro_regions.h"
#include "windows/direct3d/surface_formats.h"

#include <algorithm>
#include <string>

namespace vantu {
namespace {

struct PlaneFormat
{
    D3DFORMAT format; // D3DFMT_UNKNOWN for the back buffer's.
    int32_t lTexelBytes;
    PlaneDivisors divisors;
};

struct LayoutFormats
{
    size_t count;
    PlaneFormat planes[kMaxPlanes];
};

constexpr PlaneFormat kFullPlane{D3DFMT_L8, 1};
constexpr PlaneFormat kQuarterPlane{D3DFMT_L8, 1, {2, 2}};

// By FrameLayout.
constexpr LayoutFormats kLayouts[] = {
    {1, {{D3DFMT_UNKNOWN}}},
    {3, {kFullPlane, kQuarterPlane, kQuarterPlane}},
    {1, {{D3DFMT_A8R8G8B8, 4, {2, 1}}}},
    {2, {kFullPlane, {D3DFMT_A8L8, 2, {2, 2}}}},
    {3, {kFullPlane, kFullPlane, kFullPlane}},
};

constexpr const char* kPrepareOperation = "Vantu::CRenderObject_Direct3D9::PrepareRawBuffer_Programmable";

// Filtering reaches one chroma sample beyond the picture.
constexpr int32_t kMaxPad = 2;

const PlaneFormat& FormatOf(FrameLayout layout, size_t plane)
{
    return kLayouts[size_t(layout)].planes[plane];
}

} // namespace

bool CD3d9FrameTextures::Prepare(const RawDesc& raw, bool bForcePow2, bool& bCreated)
{
    const COperationTrace trace = m_trace("PrepareRawBuffer_Programmable");
    const EvenSize even = GetEvenSize(raw.region, raw.type);
    if (m_textures[0] && raw.type != m_bbtRaw) {
        trace.Info(", bbt change! (%d)->(%d).", int(m_bbtRaw), int(raw.type));
        Free(kPrepareOperation);
    } else if (m_textures[0] && even.placement != m_held.placement) {
        trace.Info(", Raw size change! mark lost (%d,%d)->(%d,%d).", m_held.placement.width, m_held.placement.height,
                   even.placement.width, even.placement.height);
        bCreated = true;
    }
    if (!FrameLayoutOf(raw.type))
        return trace.Error(", unsupported bbt! bbt = %d.", int(raw.type));

    m_bbtRaw = raw.type;
    m_held = even;
    if (PrepareLayout(bForcePow2, bCreated))
        return true;
    Free(kPrepareOperation);
    return trace.Error(", PrepareRawBuffer_Programmable_%s failed!", NamesOf(Layout()).szPrepare);
}

bool CD3d9FrameTextures::PrepareLayout(bool bForcePow2, bool& bCreated)
{
    const COperationTrace trace = m_trace("PrepareRawBuffer_Programmable_", NamesOf(Layout()).szPrepare);
    const std::string strOperation = std::string(kPrepareOperation) + "_" + NamesOf(Layout()).szPrepare;
    const VantuSize size = CalcTextureSize(FormatOf(Layout(), 0).divisors.Of(m_held.size), m_device.Caps(), bForcePow2);
    if (const CD3d9Texture& first = m_textures[0]) {
        const VantuSize old = first.Size();
        if (old != size)
            trace.Info(", Raw size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
        else if (Layout() == FrameLayout::kRGB && first.Format() != m_device.BackBufferFormat())
            trace.Info(", rgb format unmatch! (%d)->(%d).", first.Format(), m_device.BackBufferFormat());
        else
            return true;
    }

    bCreated = true;
    Free(strOperation.c_str());
    const bool bDynamic = m_device.HasDynamicTextures() &&
                          CreatePlanes(m_textures, size, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, trace, kTraceWarning);
    if (!bDynamic) {
        // What the dynamic attempt made before it failed.
        Free(strOperation.c_str());
        if (!CreatePlanes(m_textures, size, 0, D3DPOOL_DEFAULT, trace, kTraceError) ||
            !CreatePlanes(m_twins, size, 0, D3DPOOL_SYSTEMMEM, trace, kTraceError))
            return false;
    }
    trace.Info(", Raw Surface is created! width = %d,height = %d.", m_held.size.width, m_held.size.height);
    return true;
}

bool CD3d9FrameTextures::CreatePlanes(Planes& planes, VantuSize first, DWORD dwUsage, D3DPOOL pool,
                                      const COperationTrace& trace, TraceLevel level) const
{
    for (size_t i = 0; i < PlaneCount(); ++i) {
        const PlaneFormat& plane = FormatOf(Layout(), i);
        const D3DFORMAT format = plane.format == D3DFMT_UNKNOWN ? m_device.BackBufferFormat() : plane.format;
        if (!planes[i].Create(m_device, {i == 0 ? first : plane.divisors.Of(first), dwUsage, format, pool}, trace,
                              level))
            return false;
    }
    return true;
}

void CD3d9FrameTextures::Free(const char* szOperation)
{
    for (Planes* pPlanes : {&m_textures, &m_twins}) {
        for (CD3d9Texture& texture : *pPlanes)
            texture.Free(szOperation);
    }
}

std::array<IDirect3DTexture9*, kMaxPlanes> CD3d9FrameTextures::Textures() const
{
    return {m_textures[0].Get(), m_textures[1].Get(), m_textures[2].Get()};
}

VantuSize CD3d9FrameTextures::TextureSize() const
{
    const VantuSize size = m_textures[0].Size();
    return {size.width * FormatOf(Layout(), 0).divisors.x, size.height};
}

size_t CD3d9FrameTextures::PlaneCount() const
{
    return kLayouts[size_t(Layout())].count;
}

bool CD3d9FrameTextures::Fill(const CPictureCopier& copier, const RawDesc& raw, std::span<const VantuRect> dirty) const
{
    const COperationTrace trace = m_trace("FillRawBuffer_Programmable");
    const auto bufferType = Layout() == FrameLayout::kRGB ? BufferTypeOf(m_textures[0].Format()) : m_bbtRaw;
    if (!bufferType)
        return trace.Error(" unknown Raw surface format! format = %d.", m_textures[0].Format());
    // The NV12 step's failure is named without its "2_".
    return FillLayout(copier, raw, dirty, *bufferType) ||
           TraceFillFailure(
               trace, Layout() == FrameLayout::kNV12 ? "FillRawBuffer_Programmable_" : "FillRawBuffer_Programmable_2_",
               NamesOf(Layout()).szFill, *bufferType);
}

bool CD3d9FrameTextures::FillLayout(const CPictureCopier& copier, const RawDesc& raw, std::span<const VantuRect> dirty,
                                    RawBufferType bufferType) const
{
    const COperationTrace trace = m_trace("FillRawBuffer_Programmable_2_", NamesOf(Layout()).szFill);

    // Discarding lets the driver hand out fresh memory instead of waiting for the last frame to be drawn.
    const bool bDiscard = !m_twins[0] && dirty.size() == 1 && dirty[0] == raw.WholeRegion();
    const VantuRect bound = PaddedDestination(PlaceDirtyRect(raw, BoundingRect(dirty), bufferType));
    const auto buffer = Lock(bDiscard ? std::nullopt : std::optional(bound), ColorSpaceOf(bufferType), trace);
    if (!buffer)
        return false;

    const bool bCopied = std::ranges::all_of(dirty, [&](const VantuRect& dirtyRect) {
        const BltRect rect = PlaceDirtyRect(raw, dirtyRect, bufferType);
        for (size_t i = 0; i < PlaneCount() && m_twins[0]; ++i) {
            const RECT changed = RectInPlane(PaddedDestination(rect), i);
            m_twins[i]->AddDirtyRect(&changed);
        }
        return copier.BltPadded(raw, rect, *buffer, PadFor(rect));
    });
    Unlock(PlaneCount());
    return bCopied ? UpdateFromTwins(trace) : trace.Error(" %s occur an exception!", NamesOf(Layout()).szCopy);
}

// The view addresses the whole textures, though only the locked rectangle may be written.
std::optional<PictureView> CD3d9FrameTextures::Lock(const std::optional<VantuRect>& rect, ColorSpace space,
                                                    const COperationTrace& trace) const
{
    const DWORD dwFlags = !rect ? D3DLOCK_DISCARD : m_twins[0] ? D3DLOCK_NO_DIRTY_UPDATE : 0;
    PictureView view{space, {}, {}, uint32_t(TextureSize().width), uint32_t(TextureSize().height)};
    for (size_t i = 0; i < PlaneCount(); ++i) {
        const RECT texels = RectInPlane(rect.value_or(VantuRect{}), i);
        D3DLOCKED_RECT dr{};
        const CallResult result =
            SafeCall([&] { return Written()[i]->LockRect(0, &dr, rect ? &texels : nullptr, dwFlags); });
        if (!CheckLock(result, dr, trace)) {
            Unlock(SUCCEEDED(result.hr) ? i + 1 : i);
            return std::nullopt;
        }

        const ptrdiff_t texelBytes = Layout() == FrameLayout::kRGB
                                         ? BytesPerPixel(*BufferTypeOf(m_textures[0].Format()))
                                         : FormatOf(Layout(), i).lTexelBytes;
        view.planes[i] = static_cast<uint8_t*>(dr.pBits) - ptrdiff_t{dr.Pitch} * texels.top - texelBytes * texels.left;
        view.pitches[i] = dr.Pitch;
    }
    return view;
}

void CD3d9FrameTextures::Unlock(size_t count) const
{
    for (size_t i = 0; i < count; ++i)
        Written()[i]->UnlockRect(0);
}

bool CD3d9FrameTextures::UpdateFromTwins(const COperationTrace& trace) const
{
    for (size_t i = 0; i < PlaneCount() && m_twins[0]; ++i) {
        if (!m_textures[i].UpdateFrom(m_device, m_twins[i], trace))
            return false;
    }
    return true;
}

// Only a rectangle at the right or bottom edge of a picture that is smaller than its texture is padded.
VantuSize CD3d9FrameTextures::PadFor(const BltRect& rect) const
{
    if (!IsChromaSubsampled(m_bbtRaw))
        return {};

    const auto pad = [](int32_t lEnd, int32_t lHeld, int32_t lTexture) {
        return lEnd == lHeld ? std::min(kMaxPad, lTexture - lHeld) : 0;
    };
    return {pad(rect.destination.x + rect.size.width, m_held.size.width, TextureSize().width),
            pad(rect.destination.y + rect.size.height, m_held.size.height, TextureSize().height)};
}

VantuRect CD3d9FrameTextures::PaddedDestination(const BltRect& rect) const
{
    const VantuSize pad = PadFor(rect);
    return {rect.destination.x, rect.destination.y, rect.size.width + pad.width, rect.size.height + pad.height};
}

RECT CD3d9FrameTextures::RectInPlane(const VantuRect& rect, size_t plane) const
{
    const PlaneDivisors by = FormatOf(Layout(), plane).divisors;
    return {rect.x / by.x, rect.y / by.y, (rect.x + rect.width) / by.x, (rect.y + rect.height) / by.y};
}

} // namespace vantu
