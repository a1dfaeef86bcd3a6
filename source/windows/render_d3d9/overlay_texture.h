#pragma once

#include "render/object/overlay_pixels.h"
#include "render/object/render_object_base_imp.h"
#include "windows/direct3d/d3d9_texture.h"

namespace vantu {

// An overlay picture or the cursor, in the top left corner of a texture that survives resets.
struct D3d9OverlayTexture final : CRenderObjectBaseImp::BackEndObject
{
    explicit D3d9OverlayTexture(const char* szFree) : szFreeOperation(szFree) {}
    ~D3d9OverlayTexture() override { texture.Free(szFreeOperation); }

    const char* szFreeOperation; // Named should the release fault.
    CD3d9Texture texture;
    VantuSize size;
};

// Null, traced, on failure.
std::unique_ptr<D3d9OverlayTexture> CreateBGR32TextureAndFillData(const CD3d9Device& device,
                                                                  const COverlayPixels& pixels, const TraceOwner& owner,
                                                                  const char* szFreeOperation);

} // namespace vantu
