#pragma once

#include "windows/direct3d/d3d9_texture.h"

namespace vantu {

// "Raw2": the frame as RGB at its own size, where the cursor is drawn over it and from where it is scaled to the
// window.
class CD3d9Raw2Target
{
public:
    // Keeps a target that fits.
    [[nodiscard]] bool PrepareRaw2Buffer(const CD3d9Device& device, VantuSize size, bool bMipMaps,
                                         const TraceOwner& owner);
    // szOperation ("Class::Operation") is named should a release fault.
    void Free(const char* szOperation)
    {
        m_texture.Free(szOperation);
        ReleaseCom(m_pSurface, szOperation);
    }

    explicit operator bool() const { return bool(m_pSurface); }
    const CD3d9Texture& Texture() const { return m_texture; }
    IDirect3DSurface9* Surface() const { return m_pSurface.Get(); }

private:
    CD3d9Texture m_texture;
    ComPtr<IDirect3DSurface9> m_pSurface;
};

} // namespace vantu
