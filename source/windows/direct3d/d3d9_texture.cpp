/*
 * Creates textures, fills them from 32-bit pictures and updates them from twins in system memory.
 * Create chains SafeCreateTexture and ReadDesc; whoever calls the first alone must call ReadDesc
 * before relying on Size, Format or IsDynamic. Write depends on that too, as it picks its lock
 * flag from the description. Driver calls that may fault run guarded, and a failed creation or
 * description leaves the object empty.
 */
#include "windows/direct3d/d3d9_texture.h"

#include "render/common/render_object_helper.h"

#include <algorithm>
#include <bit>

namespace vantu {

// The square rule comes last, as it works on the rounded sides. With both limits, 640 x 480
// becomes 1024 x 512 and then 1024 x 1024.
VantuSize CalcTextureSize(VantuSize picture, const D3DCAPS9& caps, bool bForcePow2)
{
    VantuSize size = picture;
    const bool bOtherSizesWork = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && !bForcePow2;
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !bOtherSizesWork)
        size = {int32_t(std::bit_ceil(uint32_t(size.width))), int32_t(std::bit_ceil(uint32_t(size.height)))};
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        size.width = size.height = std::max(size.width, size.height);
    return size;
}

CallResult CD3d9Texture::SafeCreateTexture(const CD3d9Device& device, const D3d9TextureSpec& spec, void* pUserMemory)
{
    Free();
    IDirect3DTexture9** ppTexture = m_pTexture.Put();
    // Zero levels asks Direct3D for the whole mip chain.
    const UINT uLevels = spec.dwUsage & D3DUSAGE_AUTOGENMIPMAP ? 0 : 1;
    const CallResult result = SafeCall([&] {
        // The last parameter is normally a shared handle; for a system-memory texture 9Ex reads
        // the address of the pixels from it, hence the pointer to the pointer.
        return device->CreateTexture(spec.size.width, spec.size.height, uLevels, spec.dwUsage, spec.format, spec.pool,
                                     ppTexture, pUserMemory ? &pUserMemory : nullptr);
    });
    if (FAILED(result.hr))
        Free();
    return result;
}

bool CD3d9Texture::ReadDesc(const COperationTrace& trace, const char* szCall)
{
    const CallResult result = SafeCall([&] { return m_pTexture->GetLevelDesc(0, &m_desc); });
    if (trace.Check(result, "SafeGetLevelDesc", szCall))
        return true;
    Free(trace.QualifiedName().c_str());
    return false;
}

bool CD3d9Texture::Create(const CD3d9Device& device, const D3d9TextureSpec& spec, const COperationTrace& trace,
                          TraceLevel level, const char* szRole, const char* szDescCall)
{
    Free(trace.QualifiedName().c_str());
    const CallResult result = SafeCreateTexture(device, spec);
    // CheckNoFault deals with a fault itself, so the caller's level applies only to an ordinary
    // failure.
    if (trace.CheckNoFault(result, "SafeCreateTexture") && FAILED(result.hr)) {
        trace.At(level, ", CreateTexture%s failed! errorcode = 0x%x,w = %d,h = %d,usage = %d,format = %d,pool = %d.",
                 szRole, result.hr, spec.size.width, spec.size.height, int(spec.dwUsage), spec.format, spec.pool);
    }
    return SUCCEEDED(result.hr) && ReadDesc(trace, szDescCall);
}

bool CD3d9Texture::Write(const PictureView& pixels, const COperationTrace& trace, const char* szName) const
{
    D3DLOCKED_RECT locked{};
    // Discarding is allowed for dynamic textures only. It gives up the old contents, and in return
    // the lock need not wait for the GPU.
    const DWORD dwFlags = IsDynamic() ? D3DLOCK_DISCARD : 0;
    const CallResult result = SafeCall([&] { return m_pTexture->LockRect(0, &locked, nullptr, dwFlags); });
    if (szName && (result.bFaulted || FAILED(result.hr))) {
        return result.bFaulted ? trace.Error(" SafeLockRect() of %s occur an exception!", szName)
                               : trace.Error(" LockRect %s failed! errorcode = 0x%x.", szName, TraceCode(result.hr));
    }
    if (!trace.Check(result, "SafeLockRect", "LockRect"))
        return false;

    // The driver's pitch may exceed the width times four, so rows are addressed through it.
    const auto texels = PictureView::Packed(pixels.space, locked.pBits, locked.Pitch, pixels.ulWidth, pixels.ulHeight);
    const bool bCopied = Guarded([&] { CRenderObjectHelper::X8R8G8B8_2_X8R8G8B8(pixels, texels); });
    // Unlocks even after a faulted copy, which would otherwise leave the texture locked.
    const HRESULT hr = m_pTexture->UnlockRect(0);
    return bCopied ? trace.Check(hr, "UnlockRect") : trace.Error(" pfnCvt occur an exception!");
}

// Direct3D wants both textures in the same format, with this one in the default pool.
bool CD3d9Texture::UpdateFrom(const CD3d9Device& device, const CD3d9Texture& twin, const COperationTrace& trace) const
{
    return trace.Check(SafeCall([&] { return device->UpdateTexture(twin.Get(), Get()); }), "SafeUpdateTexture",
                       "UpdateTexture");
}

} // namespace vantu
