// What a render object asks of a new Direct3D 9 device. Everything found missing is traced in the owner's name.
#pragma once

#include "render/object/render_object.h"
#include "windows/direct3d/d3d9_shaders.h"

namespace vantu {

[[nodiscard]] bool TestCapabilities(const CD3d9Device& device, const TraceOwner& owner);

// The texture and target formats; bMipMaps adds targets with generated mip maps.
HRESULT CheckFormat(const CD3d9Device& device, bool bMipMaps, const TraceOwner& owner);

// Only traces which YUV surfaces the driver can convert.
void PeekSupportedFourCC(const CD3d9Device& device, const TraceOwner& owner);

// Makes the shaders that the options ask for and the device can run. False, with none made, means the fixed path.
[[nodiscard]] bool PrepareProgrammable(const CD3d9Device& device, const RenderObjectOptions& options,
                                       CD3d9Shaders& shaders, const TraceOwner& owner);

} // namespace vantu
