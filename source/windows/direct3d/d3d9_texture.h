#pragma once

#include "video/picture_view.h"
#include "windows/direct3d/d3d9_device.h"

namespace vantu {

// The smallest texture that the device allows for a picture. bForcePow2 is for mip maps, which devices with only
// conditional support for other sizes cannot have.
VantuSize CalcTextureSize(VantuSize picture, const D3DCAPS9& caps, bool bForcePow2);

struct D3d9TextureSpec
{
    VantuSize size;
    DWORD dwUsage; // With D3DUSAGE_AUTOGENMIPMAP it has all levels, otherwise one.
    D3DFORMAT format;
    D3DPOOL pool = D3DPOOL_DEFAULT;
};

// A texture with the description of its top level.
class CD3d9Texture
{
public:
    // Guarded; empty after a failure. pUserMemory makes a 9Ex system-memory texture over the caller's pixels. Size()
    // and the rest describe it once ReadDesc has succeeded.
    CallResult SafeCreateTexture(const CD3d9Device& device, const D3d9TextureSpec& spec, void* pUserMemory = nullptr);
    // Reads the top level's description, guarded; a fault or failure is traced (", <szCall> failed!" with the code) and
    // empties the texture.
    [[nodiscard]] bool ReadDesc(const COperationTrace& trace, const char* szCall = "GetLevelDesc");
    // Both, with a failed creation traced at that level: ", CreateTexture<szRole> failed!" and the parameters.
    [[nodiscard]] bool Create(const CD3d9Device& device, const D3d9TextureSpec& spec, const COperationTrace& trace,
                              TraceLevel level = kTraceError, const char* szRole = "",
                              const char* szDescCall = "GetLevelDesc");
    void Free() { *this = {}; }
    // The same, naming szOperation ("Class::Operation") should the release fault.
    void Free(const char* szOperation)
    {
        ReleaseCom(m_pTexture, szOperation);
        m_desc = {};
    }

    // Locks the whole top level and copies 32-bit pixels into its top left corner. A failed lock of a texture that
    // szName names is traced with that name.
    [[nodiscard]] bool Write(const PictureView& pixels, const COperationTrace& trace,
                             const char* szName = nullptr) const;
    // Sends the pixels of a twin in system memory, guarded; a failure traces as SafeUpdateTexture or UpdateTexture.
    [[nodiscard]] bool UpdateFrom(const CD3d9Device& device, const CD3d9Texture& twin,
                                  const COperationTrace& trace) const;

    IDirect3DTexture9* Get() const { return m_pTexture.Get(); }
    IDirect3DTexture9* operator->() const { return m_pTexture.Get(); }
    explicit operator bool() const { return bool(m_pTexture); }

    VantuSize Size() const { return {int32_t(m_desc.Width), int32_t(m_desc.Height)}; }
    D3DFORMAT Format() const { return m_desc.Format; }
    bool IsDynamic() const { return m_desc.Usage & D3DUSAGE_DYNAMIC; }

private:
    ComPtr<IDirect3DTexture9> m_pTexture;
    D3DSURFACE_DESC m_desc{};
};

} // namespace vantu
