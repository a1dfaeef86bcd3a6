/*
 * Holds a frame as Direct3D 11 textures, with one table giving the pixel shader and the format and
 * size of each plane for a frame layout. Create makes the textures and records the type that
 * Upload and Pass rely on, so it has to come first. Upload maps the writable set, has the copier
 * fill it and, where staging textures exist, copies them on to the ones that are drawn. Pass pairs
 * the views with the shader.
 */
#include "windows/direct3d/d3d11_planes.h"

namespace vantu {
namespace {

struct PlaneFormat
{
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    PlaneDivisors divisors;
};

struct LayoutFormats
{
    D3d11Shader shader;
    PlaneFormat planes[kMaxPlanes];
};

constexpr PlaneFormat kFullPlane{DXGI_FORMAT_R8_UNORM};
constexpr PlaneFormat kQuarterPlane{DXGI_FORMAT_R8_UNORM, {2, 2}};

// By FrameLayout. Packed 4:2:2 rows are held twice, so that both luma and chroma can be filtered: once with a texel for
// each pixel and once with a texel for each pair.
constexpr LayoutFormats kLayouts[] = {
    {D3d11Shader::kRGB, {{DXGI_FORMAT_B8G8R8A8_UNORM}}},
    {D3d11Shader::kYUVPlanar, {kFullPlane, kQuarterPlane, kQuarterPlane}},
    {D3d11Shader::kYUY2, {{DXGI_FORMAT_R8G8_UNORM}, {DXGI_FORMAT_B8G8R8A8_UNORM, {2, 1}}}},
    {D3d11Shader::kNV12, {kFullPlane, {DXGI_FORMAT_R8G8_UNORM, {2, 2}}}},
    {D3d11Shader::kYUVPlanar, {kFullPlane, kFullPlane, kFullPlane}},
};

const LayoutFormats& FormatsOf(RawBufferType type)
{
    return kLayouts[size_t(*FrameLayoutOf(type))];
}

} // namespace

bool CD3d11Planes::Create(const CD3d11Device& device, RawBufferType type, VantuSize size, const COperationTrace& trace,
                          Filling filling)
{
    const auto create = [&](std::array<CD3d11Texture, kMaxPlanes>& textures, D3d11TextureUse use) {
        for (size_t i = 0; i < textures.size(); ++i) {
            const PlaneFormat& plane = FormatsOf(type).planes[i];
            // Planes that a layout doesn't use keep the unknown format and stay empty. With
            // divisors {2, 2}, a 640 x 480 frame gets chroma planes of 320 x 240.
            if (plane.format != DXGI_FORMAT_UNKNOWN &&
                !textures[i].Create(device, plane.divisors.Of(size), plane.format, use, trace))
                return false;
        }
        return true;
    };

    const std::string strOperation = trace.QualifiedName();
    Free(strOperation.c_str());
    // Set after Free, which resets the whole object and would wipe the type.
    m_type = type;
    const bool bCreated = filling == Filling::kInPlace ? create(m_textures, D3d11TextureUse::kDynamic)
                                                       : create(m_textures, D3d11TextureUse::kFixed) &&
                                                             create(m_staging, D3d11TextureUse::kStaging);
    if (!bCreated)
        Free(strOperation.c_str());
    return bCreated;
}

bool CD3d11Planes::Upload(const CD3d11Device& device, const CPictureCopier& copier, const RawDesc& raw,
                          const EvenSize& held, const COperationTrace& trace, bool* pbFaulted) const
{
    const bool bStaged = bool(m_staging[0]);
    const auto& written = bStaged ? m_staging : m_textures;
    // WRITE_DISCARD isn't allowed on staging textures. On dynamic ones it avoids waiting for the
    // GPU but drops the old content, so a plane has to be rewritten in full.
    const D3D11_MAP map = bStaged ? D3D11_MAP_WRITE : D3D11_MAP_WRITE_DISCARD;
    Mappings mapped{};
    size_t count = 0;
    HRESULT hr = S_OK;
    // A failed Map leaves count at the planes mapped before it, so exactly those are unmapped
    // below.
    for (; count < written.size() && written[count]; ++count) {
        hr = device.Context()->Map(written[count].Get(), 0, map, 0, &mapped[count]);
        if (FAILED(hr))
            break;
    }

    const bool bCopied = SUCCEEDED(hr) && Copy(copier, raw, PlaceRegion(raw.region, held), mapped);
    for (size_t i = 0; i < count; ++i)
        device.Context()->Unmap(written[i].Get(), 0);
    // Comes after Unmap, as a resource can't be copied while it is mapped.
    for (size_t i = 0; i < count && bStaged && bCopied; ++i)
        device.Context()->CopyResource(m_textures[i].Get(), m_staging[i].Get());
    if (!trace.Check(hr, "Map") || bCopied)
        return bCopied;
    if (pbFaulted)
        *pbFaulted = true;
    else
        trace.Error(" %s occur an exception!", NamesOf(*FrameLayoutOf(m_type)).szCopy);
    return false;
}

bool CD3d11Planes::Copy(const CPictureCopier& copier, const RawDesc& raw, const BltRect& rect,
                        const Mappings& mapped) const
{
    const FrameLayout layout = *FrameLayoutOf(m_type);
    const RawBufferType bufferType = layout == FrameLayout::kRGB ? RawBufferType::kX8R8G8B8 : m_type;

    // Packed 4:2:2 is written twice, the second time with plane 1 posing as the first: a row of
    // 640 pixels is 1280 bytes, held as 640 two-byte texels and as 320 four-byte ones.
    const auto copyFrom = [&](size_t first) {
        PictureView buffer{ColorSpaceOf(bufferType), {}, {}, uint32_t(Size().width), uint32_t(Size().height)};
        for (size_t i = first; i < mapped.size(); ++i) {
            buffer.planes[i - first] = static_cast<uint8_t*>(mapped[i].pData);
            buffer.pitches[i - first] = int32_t(mapped[i].RowPitch);
        }
        return copier.Blt(raw, rect, buffer);
    };
    return copyFrom(0) && (layout != FrameLayout::kYUV422Packed || copyFrom(1));
}

D3d11Pass CD3d11Planes::Pass() const
{
    // UYVY shares the textures of YUY2 and differs in byte order, so its shader is picked by type,
    // not by layout.
    return {m_type == RawBufferType::kUYVY ? D3d11Shader::kUYVY : FormatsOf(m_type).shader,
            {m_textures[0].View(), m_textures[1].View(), m_textures[2].View()}};
}

} // namespace vantu
