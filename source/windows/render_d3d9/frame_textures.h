#pragma once

#include "render/common/picture_copier.h"
#include "windows/direct3d/d3d9_texture.h"
#include "windows/direct3d/frame_layout.h"

#include <array>

namespace vantu {

// The frame on the programmable path: its planes in textures, still in their own colour space. Dynamic textures are
// written in place; without them each texture has a twin in system memory, from which only what changed is sent.
class CD3d9FrameTextures
{
public:
    CD3d9FrameTextures(const CD3d9Device& device, const TraceOwner& owner) : m_device(device), m_trace(owner) {}

    // Makes the textures fit the frame. bCreated is set when their content is lost and the whole region must be filled.
    [[nodiscard]] bool Prepare(const RawDesc& raw, bool bForcePow2, bool& bCreated);
    [[nodiscard]] bool Fill(const CPictureCopier& copier, const RawDesc& raw, std::span<const VantuRect> dirty) const;
    // szOperation ("Class::Operation") is named should a release fault.
    void Free(const char* szOperation);

    std::array<IDirect3DTexture9*, kMaxPlanes> Textures() const;
    // In pixels: a texel of packed 4:2:2 counts as two.
    VantuSize TextureSize() const;

private:
    using Planes = std::array<CD3d9Texture, kMaxPlanes>;

    FrameLayout Layout() const { return *FrameLayoutOf(m_bbtRaw); }
    size_t PlaneCount() const;
    const Planes& Written() const { return m_twins[0] ? m_twins : m_textures; }

    [[nodiscard]] bool PrepareLayout(bool bForcePow2, bool& bCreated);
    [[nodiscard]] bool CreatePlanes(Planes& planes, VantuSize first, DWORD dwUsage, D3DPOOL pool,
                                    const COperationTrace& trace, TraceLevel level) const;

    [[nodiscard]] bool FillLayout(const CPictureCopier& copier, const RawDesc& raw, std::span<const VantuRect> dirty,
                                  RawBufferType bufferType) const;
    std::optional<PictureView> Lock(const std::optional<VantuRect>& rect, ColorSpace space,
                                    const COperationTrace& trace) const;
    void Unlock(size_t count) const;
    [[nodiscard]] bool UpdateFromTwins(const COperationTrace& trace) const;
    VantuSize PadFor(const BltRect& rect) const;
    VantuRect PaddedDestination(const BltRect& rect) const;
    RECT RectInPlane(const VantuRect& rect, size_t plane) const;

    const CD3d9Device& m_device;
    const TraceOwner m_trace;
    RawBufferType m_bbtRaw{};
    EvenSize m_held{};
    Planes m_textures;
    Planes m_twins;
};

} // namespace vantu
