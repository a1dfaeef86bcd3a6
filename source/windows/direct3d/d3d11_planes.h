#pragma once

#include "render/common/picture_copier.h"
#include "windows/direct3d/d3d11_device.h"
#include "windows/direct3d/frame_layout.h"

namespace vantu {

// The textures that hold the region of a frame in its own colour space.
class CD3d11Planes
{
public:
    enum class Filling
    {
        kInPlace, // Dynamic textures, for video.
        kStaged,  // Faster to draw and slower to fill.
    };

    // The type has a FrameLayout; size is from GetEvenSize, or the draw layer's EvenAlignRect. Empty after a failure;
    // what they held before, and what a failure leaves, is released as trace's operation.
    [[nodiscard]] bool Create(const CD3d11Device& device, RawBufferType type, VantuSize size,
                              const COperationTrace& trace, Filling filling = Filling::kInPlace);
    // Replaces the content with the region of a frame of that type and size, which the planes hold as held says. A
    // faulting copy is traced as trace's, unless pbFaulted is given to hear of it.
    [[nodiscard]] bool Upload(const CD3d11Device& device, const CPictureCopier& copier, const RawDesc& raw,
                              const EvenSize& held, const COperationTrace& trace, bool* pbFaulted = nullptr) const;

    // Draws them as RGB.
    D3d11Pass Pass() const;

    explicit operator bool() const { return bool(m_textures[0]); }
    RawBufferType Type() const { return m_type; }
    VantuSize Size() const { return m_textures[0].Size(); }
    // Empties them, naming szOperation ("Vantu::Class::Operation") should a release fault.
    void Free(const char* szOperation)
    {
        for (auto* pTextures : {&m_textures, &m_staging}) {
            for (CD3d11Texture& texture : *pTextures)
                texture.Free(szOperation);
        }
        *this = {};
    }

private:
    using Mappings = std::array<D3D11_MAPPED_SUBRESOURCE, kMaxPlanes>;

    [[nodiscard]] bool Copy(const CPictureCopier& copier, const RawDesc& raw, const BltRect& rect,
                            const Mappings& mapped) const;

    RawBufferType m_type{};
    std::array<CD3d11Texture, kMaxPlanes> m_textures;
    std::array<CD3d11Texture, kMaxPlanes> m_staging;
};

} // namespace vantu
