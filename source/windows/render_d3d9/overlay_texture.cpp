#include "windows/render_d3d9/overlay_texture.h"

namespace vantu {
namespace {

bool Create(CD3d9Texture& texture, const CD3d9Device& device, const D3d9TextureSpec& spec, const char* szCall,
            const COperationTrace& trace, void* pUserMemory = nullptr)
{
    return trace.Check(texture.SafeCreateTexture(device, spec, pUserMemory), "SafeCreateTexture", szCall) &&
           texture.ReadDesc(trace);
}

// 9Ex has no managed pool, but can send pixels straight from where they lie when they fill the texture exactly.
bool Upload(const CD3d9Device& device, const COverlayPixels& pixels, const CD3d9Texture& target,
            const COperationTrace& trace)
{
    const D3d9TextureSpec spec{target.Size(), 0, target.Format(), D3DPOOL_SYSTEMMEM};
    CD3d9Texture source;
    const bool bFilled =
        spec.size == pixels.Size()
            ? Create(source, device, spec, "CreateTexture(SYSTEMMEM)(optimization)", trace, pixels.View().planes[0])
            : Create(source, device, spec, "CreateTexture(SYSTEMMEM)", trace) && source.Write(pixels.View(), trace);
    return bFilled && target.UpdateFrom(device, source, trace);
}

} // namespace

std::unique_ptr<D3d9OverlayTexture> CreateBGR32TextureAndFillData(const CD3d9Device& device,
                                                                  const COverlayPixels& pixels, const TraceOwner& owner,
                                                                  const char* szFreeOperation)
{
    const COperationTrace trace = owner("CreateBGR32TextureAndFillData");
    const D3d9TextureSpec spec{CalcTextureSize(pixels.Size(), device.Caps(), false), 0,
                               pixels.HasAlpha() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                               device.IsEx() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED};

    auto pOverlay = std::make_unique<D3d9OverlayTexture>(szFreeOperation);
    pOverlay->size = pixels.Size();
    CD3d9Texture& texture = pOverlay->texture;
    if (!Create(texture, device, spec, "CreateTexture", trace))
        return nullptr;
    if (device.IsEx() ? Upload(device, pixels, texture, trace) : texture.Write(pixels.View(), trace))
        return pOverlay;
    texture.Free(trace.QualifiedName().c_str());
    return nullptr;
}

} // namespace vantu
