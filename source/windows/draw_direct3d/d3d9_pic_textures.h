#pragma once

#include "render/draw/draw_layer.h"
#include "windows/direct3d/d3d9_texture.h"
#include "windows/direct3d/frame_layout.h"

#include <array>

namespace vantu {

// The planes of one Direct3D 9 draw picture, in the kind of memory that suits how often it changes.
class CD3d9PicTextures
{
public:
    // Traces in the owner's name.
    CD3d9PicTextures(const CD3d9Device& device, const DrawPicDesc& desc, const TraceOwner& owner);

    // For a picture of at least that size.
    [[nodiscard]] bool DoCreateTexture(VantuSize aligned);
    // The textures hold the region as aligned says.
    [[nodiscard]] bool DoUpdateData(const RawDesc& raw, const EvenSize& aligned) const;

    std::array<IDirect3DTexture9*, kMaxPlanes> Textures() const;
    // Of the first plane.
    VantuSize Size() const { return m_textures[0].Size(); }
    bool IsDynamic() const { return m_variant == Variant::kDynamic; }
    // The planes, then their twins, naming szOperation ("Vantu::Class::Operation") should a release fault.
    void Free(const char* szOperation);

private:
    enum class Variant
    {
        kDynamic, // Written in place, without waiting for the last draw.
        kDefault, // Updated from twins in system memory.
        kManaged, // Survives a reset. 9Ex has no such pool, and needs none.
    };

    using Planes = std::array<CD3d9Texture, kMaxPlanes>;
    using Locks = std::array<D3DLOCKED_RECT, kMaxPlanes>;

    const char* VariantName() const;
    size_t PlaneCount() const;
    const Planes& Written() const { return m_variant == Variant::kDefault ? m_twins : m_textures; }

    [[nodiscard]] bool CreateVariant(Variant variant, VantuSize aligned);
    [[nodiscard]] bool CreatePlanes(Planes& planes, const D3d9TextureSpec& spec, const COperationTrace& trace) const;
    [[nodiscard]] bool CreatePlane(CD3d9Texture& plane, const D3d9TextureSpec& spec,
                                   const COperationTrace& trace) const;
    COperationTrace SizesTrace(const COperationTrace& variantTrace) const;
    [[nodiscard]] bool DoLockTexture(Locks& locks) const;
    [[nodiscard]] bool Copy(const RawDesc& raw, const BltRect& rect, const Locks& locks) const;
    [[nodiscard]] bool DoUnlockTexture() const;

    const CD3d9Device& m_device;
    const DrawPicDesc m_desc;
    const FrameLayout m_layout;
    const TraceOwner m_trace;
    Variant m_variant = Variant::kDefault;
    Planes m_textures;
    Planes m_twins;
};

} // namespace vantu
