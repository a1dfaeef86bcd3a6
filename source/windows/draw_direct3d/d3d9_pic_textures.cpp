/*
 * Creates and fills the Direct3D 9 textures behind one picture, one for each plane of its layout.
 * DoCreateTexture picks a memory variant and CreateVariant builds it; DoUpdateData then locks the
 * textures that Written() names, copies the frame into them and unlocks them, after which the
 * default variant updates its textures from their twins. m_variant ties the steps together: it
 * decides usage, pool, lock flags and which set is written, so DoUpdateData needs a successful
 * DoCreateTexture before it.
 */
#include "windows/draw_direct3d/d3d9_pic_textures.h"

#include "render/common/picture_copier.h"
#include "windows/direct3d/surface_formats.h"

#include <algorithm>

namespace vantu {
namespace {

struct PlaneFormat
{
    D3DFORMAT format;
    PlaneDivisors divisors;
};

struct LayoutFormats
{
    size_t count;
    PlaneFormat planes[kMaxPlanes];
};

// By FrameLayout. The RGB format is chosen for each picture. Packed 4:2:2 rows are held twice, so that both luma and
// chroma can be filtered: once with a texel for each pixel and once with a texel for each pair.
constexpr LayoutFormats kLayouts[] = {
    {1, {{D3DFMT_UNKNOWN}}},
    {3, {{D3DFMT_L8}, {D3DFMT_L8, {2, 2}}, {D3DFMT_L8, {2, 2}}}},
    {2, {{D3DFMT_A8L8}, {D3DFMT_A8R8G8B8, {2, 1}}}},
    {2, {{D3DFMT_L8}, {D3DFMT_A8L8, {2, 2}}}},
};

constexpr const char* kLockNames[] = {"dr", "dr2", "dr3"};

// In a texture that is larger than its picture, filtering reaches one chroma sample further.
constexpr int32_t kMaxPad = 2;

// A dynamic picture takes the back buffer's format whatever its own is; only the others choose by
// whether the source has alpha.
D3DFORMAT RgbFormatFor(const DrawPicDesc& desc, const CD3d9Device& device)
{
    if (desc.bDynamic)
        return device.BackBufferFormat();
    return desc.format == DrawPicFormat::kBGRA ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

} // namespace

// The layout is dereferenced unchecked, so the caller must pass a description whose raw type has
// one.
CD3d9PicTextures::CD3d9PicTextures(const CD3d9Device& device, const DrawPicDesc& desc, const TraceOwner& owner)
    : m_device(device), m_desc(desc), m_layout(*FrameLayoutOf(desc.Raw().type)), m_trace(owner)
{}

const char* CD3d9PicTextures::VariantName() const
{
    constexpr const char* kNames[] = {"Dynamic", "Default", "Managed"};
    return kNames[size_t(m_variant)];
}

size_t CD3d9PicTextures::PlaneCount() const
{
    return kLayouts[size_t(m_layout)].count;
}

// Only the first PlaneCount() entries belong to the layout. The pointers are borrowed from the
// planes and must not be used after Free or another DoCreateTexture.
std::array<IDirect3DTexture9*, kMaxPlanes> CD3d9PicTextures::Textures() const
{
    return {m_textures[0].Get(), m_textures[1].Get(), m_textures[2].Get()};
}

bool CD3d9PicTextures::DoCreateTexture(VantuSize aligned)
{
    // A refused dynamic texture is not the end: the picture falls back to the default variant. A
    // picture that is not dynamic gets managed textures, or default ones on 9Ex.
    if (m_desc.bDynamic && m_device.HasDynamicTextures() && CreateVariant(Variant::kDynamic, aligned))
        return true;
    return CreateVariant(m_desc.bDynamic || m_device.IsEx() ? Variant::kDefault : Variant::kManaged, aligned);
}

void CD3d9PicTextures::Free(const char* szOperation)
{
    for (Planes* pPlanes : {&m_textures, &m_twins}) {
        for (CD3d9Texture& plane : *pPlanes)
            plane.Free(szOperation);
    }
}

// A variant that fails releases what it made.
bool CD3d9PicTextures::CreateVariant(Variant variant, VantuSize aligned)
{
    const std::string strOperation = m_trace("DoCreateTexture").QualifiedName();
    // Must be set before the lines below, because VariantName() and IsDynamic() read it. It keeps
    // this value even if the variant fails.
    m_variant = variant;
    Free(strOperation.c_str());
    const COperationTrace trace = m_trace("DoCreateTexture_", VariantName());
    const COperationTrace sizes = SizesTrace(trace);
    const VantuSize size = CalcTextureSize(aligned, m_device.Caps(), false);
    sizes.Info(", wh(%u,%u), whtex(%u,%u).", aligned.width, aligned.height, size.width, size.height);

    const D3DFORMAT rgb = RgbFormatFor(m_desc, m_device);
    const DWORD dwUsage = IsDynamic() ? D3DUSAGE_DYNAMIC : 0;
    // Dynamic textures live in the default pool too, as Direct3D 9 does not allow dynamic usage in
    // the managed pool.
    const D3DPOOL pool = variant == Variant::kManaged ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    // The twins have the same sizes and formats as the textures, which an update from one to the
    // other relies on. They are made only for the default variant.
    if (CreatePlanes(m_textures, {size, dwUsage, rgb, pool}, trace) &&
        (variant != Variant::kDefault || CreatePlanes(m_twins, {size, 0, rgb, D3DPOOL_SYSTEMMEM}, trace)))
        return true;
    Free(strOperation.c_str());
    return m_trace("DoCreateTexture").Error(", DoCreateTexture_%s failed.", VariantName());
}

// spec is what an RGB picture would have.
bool CD3d9PicTextures::CreatePlanes(Planes& planes, const D3d9TextureSpec& spec, const COperationTrace& trace) const
{
    for (size_t i = 0; i < PlaneCount(); ++i) {
        const PlaneFormat& plane = kLayouts[size_t(m_layout)].planes[i];
        const D3DFORMAT format = m_layout == FrameLayout::kRGB ? spec.format : plane.format;
        // Planes made before a failure stay in place here; CreateVariant frees them.
        if (!CreatePlane(planes[i], {plane.divisors.Of(spec.size), spec.dwUsage, format, spec.pool}, trace))
            return false;
    }
    return true;
}

// Planar pictures report their sizes and refused textures under one name for every variant.
COperationTrace CD3d9PicTextures::SizesTrace(const COperationTrace& variantTrace) const
{
    return m_layout == FrameLayout::kYUV420Planar ? m_trace("DoCreateTexture") : variantTrace;
}

bool CD3d9PicTextures::CreatePlane(CD3d9Texture& plane, const D3d9TextureSpec& spec, const COperationTrace& trace) const
{
    if (m_layout != FrameLayout::kYUV420Planar)
        return plane.Create(m_device, spec, trace);

    // Planar pictures call the guarded function directly, so that a refusal can be traced through
    // SizesTrace. A fault is still traced under the variant's name.
    const CallResult result = plane.SafeCreateTexture(m_device, spec);
    if (trace.CheckNoFault(result, "SafeCreateTexture") && FAILED(result.hr)) {
        SizesTrace(trace).Error(
            ", CreateTexture failed! errorcode = 0x%x,w = %d,h = %d,usage = %d,format = %d,pool = %d.",
            unsigned(result.hr), spec.size.width, spec.size.height, int(spec.dwUsage), int(spec.format),
            int(spec.pool));
    }
    return SUCCEEDED(result.hr) && plane.ReadDesc(trace);
}

// After a failure the context is gone, so it does not matter what stays locked.
bool CD3d9PicTextures::DoUpdateData(const RawDesc& raw, const EvenSize& aligned) const
{
    const COperationTrace trace = m_trace("DoUpdateData");
    Locks locks{};
    if (!DoLockTexture(locks))
        return trace.Error(", DoLockTexture_%s failed.", VariantName());
    if (!Copy(raw, PlaceRegion(raw.region, aligned), locks)) {
        TraceObj(kTraceError, m_trace.pObject, "Vantu::%s::DoUpdateData(), pfn occur an exception!", m_trace.szClass);
        return false;
    }
    return DoUnlockTexture() || trace.Error(", DoUnlockTexture_%s failed.", VariantName());
}

bool CD3d9PicTextures::DoLockTexture(Locks& locks) const
{
    const COperationTrace trace = m_trace("DoLockTexture_", VariantName());
    // Discarding is valid only for dynamic textures. It gives up the old contents, so whatever
    // Copy does not write is undefined afterwards.
    const DWORD dwFlags = IsDynamic() ? D3DLOCK_DISCARD : 0;
    for (size_t i = 0; i < PlaneCount(); ++i) {
        const CallResult result = SafeCall([&] { return Written()[i]->LockRect(0, &locks[i], nullptr, dwFlags); });
        if (!trace.Check(result, "SafeLockRect", "LockRect"))
            return false;
        if (!locks[i].pBits)
            return trace.Error(", NULL == %s.pBits.", kLockNames[i]);
    }
    return true;
}

bool CD3d9PicTextures::Copy(const RawDesc& raw, const BltRect& rect, const Locks& locks) const
{
    const bool bRgb = m_layout == FrameLayout::kRGB;
    const D3DFORMAT format = m_textures[0].Format();
    // BufferTypeOf does not list A8R8G8B8, whose bytes lie as in X8R8G8B8. YUV planes keep the
    // source's type, so their samples are copied without conversion.
    const auto bufferType = bRgb ? BufferTypeOf(format == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : format) : raw.type;
    if (!bufferType)
        return true;

    // The padding is what the texture has to spare, up to kMaxPad: a picture 1920 wide gets 2
    // columns in a texture of 2048, 1 in one of 1921 and none in one of 1920. RGB pictures are
    // copied without any.
    const VantuSize pad{std::min(Size().width - rect.size.width, kMaxPad),
                        std::min(Size().height - rect.size.height, kMaxPad)};
    const auto copyInto = [&](std::span<const D3DLOCKED_RECT> planes) {
        // The size is that of the first texture, in pixels, even when the planes given begin with
        // the half-width chroma texture.
        PictureView buffer{ColorSpaceOf(*bufferType), {}, {}, uint32_t(Size().width), uint32_t(Size().height)};
        for (size_t i = 0; i < planes.size(); ++i) {
            buffer.planes[i] = static_cast<uint8_t*>(planes[i].pBits);
            buffer.pitches[i] = planes[i].Pitch;
        }
        return CPictureCopier(nullptr, m_trace.pObject).BltPadded(raw, rect, buffer, bRgb ? VantuSize{} : pad);
    };
    // For packed 4:2:2 the second call drops the first lock, so the second texture becomes plane 0
    // and receives the same rows again. Its four-byte texels each cover two pixels of two bytes,
    // so the row length in bytes agrees.
    return copyInto(locks) && (m_layout != FrameLayout::kYUV422Packed || copyInto(std::span(locks).subspan(1)));
}

bool CD3d9PicTextures::DoUnlockTexture() const
{
    const COperationTrace trace = m_trace("DoUnlockTexture_", VariantName());
    for (size_t i = 0; i < PlaneCount(); ++i) {
        // Only a fault counts here; the HRESULT of UnlockRect is not looked at.
        if (!trace.CheckNoFault(SafeCall([&] { return Written()[i]->UnlockRect(0); }), "SafeUnlockRect"))
            return false;
    }
    // Runs after every twin is unlocked. The other variants were written in place and skip the
    // loop.
    for (size_t i = 0; i < PlaneCount() && m_variant == Variant::kDefault; ++i) {
        if (!m_textures[i].UpdateFrom(m_device, m_twins[i], trace))
            return false;
    }
    return true;
}

} // namespace vantu
