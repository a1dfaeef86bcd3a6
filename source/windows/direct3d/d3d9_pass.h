// Everything that Direct3D 9 draws here is one textured rectangle.
#pragma once

#include "core/frames/pixel_layout.h"
#include "render/common/orientation.h"
#include "windows/direct3d/d3d9_device.h"

#include <source_location>
#include <span>

namespace vantu {

struct D3d9Quad
{
    RectF destination; // In pixels of the render target; may be mirrored.
    // For every stage: a chroma texture is exactly half its luma texture, so the same coordinates fit both.
    Corners texcoords = kUnitCorners;
    uint8_t alpha = UINT8_MAX; // Fades colour and alpha alike, in D3d9Shader::kRGB and without a shader.
};

// A quad that is kept on the device, for drawing many times. It survives a reset.
class CD3d9QuadBuffer
{
public:
    // A failure is traced as szCall's.
    [[nodiscard]] bool Create(const CD3d9Device& device, const COperationTrace& trace, const char* szCall);
    [[nodiscard]] bool Write(const D3d9Quad& quad, const COperationTrace& trace);

    IDirect3DVertexBuffer9* Get() const { return m_pVB.Get(); }
    // szOperation ("Vantu::Class::Operation") is named should the release fault.
    void Free(const char* szOperation) { ReleaseCom(m_pVB, szOperation); }

private:
    ComPtr<IDirect3DVertexBuffer9> m_pVB;
};

// How the failed calls of a pass are traced.
enum class PassCallTrace
{
    kByName,        // By the call's name.
    kByLine,        // As CheckAtLine does, by the line that made the call.
    kByLineButDraw, // By line, except the guarded draw, which keeps its name.
};

struct D3d9Pass
{
    IDirect3DPixelShader9* pShader; // Null for the fixed-function pipeline.
    std::array<IDirect3DTexture9*, kMaxPlanes> textures;
    D3DTEXTUREFILTERTYPE filter = D3DTEXF_LINEAR;
    bool bBlend = false;              // With premultiplied alpha.
    std::span<const float> constants; // From c0 on, four to a register.
    PassCallTrace callTrace = PassCallTrace::kByName;
};

// Traces a failed call as "Class::Operation line: %d, errorcode=0x%x", with the line that made it.
[[nodiscard]] bool CheckAtLine(const COperationTrace& trace, HRESULT hr,
                               std::source_location where = std::source_location::current());

// Sets every state that the pass relies on, draws, and unbinds its textures and shader. The first failing call is
// traced.
[[nodiscard]] bool DrawPass(const CD3d9Device& device, const D3d9Pass& pass, const D3d9Quad& quad,
                            const COperationTrace& trace);
[[nodiscard]] bool DrawPass(const CD3d9Device& device, const D3d9Pass& pass, const CD3d9QuadBuffer& quad,
                            const COperationTrace& trace);

} // namespace vantu
