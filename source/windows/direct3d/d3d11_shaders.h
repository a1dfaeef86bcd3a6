#pragma once

#include "core/os/windows/com_ptr.h"
#include "render/common/operation_trace.h"
#include "render/common/orientation.h"

#include <d3d11.h>

#include <array>

namespace vantu {

enum class D3d11Shader
{
    kRGB, // The texel faded by the quad's alpha.
    kYUVPlanar,
    kYUY2,
    kUYVY,
    kNV12,
    kDccGetDiff,
    kDccGetHalf,
    kDccGetFinal,
    kCustomBlt,
    kCount,
};

// The one vertex format.
struct D3d11Vertex
{
    float position[4];
    float color[4];
    PointF texcoord;
};

// The programs of one device, with its samplers and input layout.
class CD3d11Shaders
{
public:
    // On failure, free what was made by assigning an empty object.
    [[nodiscard]] bool CreateShaders(ID3D11Device* pDevice, bool bDcc, bool bCustomBlt, const COperationTrace& trace);
    // What stays bound for the device's life: the layout, the main vertex shader and both samplers.
    void Bind(ID3D11DeviceContext* pContext) const;
    // The vertex shaders, the layout, the samplers and the pixel shaders, naming szOperation
    // ("Vantu::Class::Operation") should a release fault.
    void Free(const char* szOperation);

    // Null when it was not asked for.
    ID3D11PixelShader* operator[](D3d11Shader shader) const { return m_pixelShaders[size_t(shader)].Get(); }
    ID3D11VertexShader* MainVertexShader() const { return m_pMainVertexShader.Get(); }
    ID3D11VertexShader* DccVertexShader() const { return m_pDccVertexShader.Get(); }

private:
    [[nodiscard]] bool CreatePixelShaders(ID3D11Device* pDevice, std::initializer_list<D3d11Shader> shaders,
                                          const COperationTrace& trace, const char* szCall = "CreatePixelShader");

    ComPtr<ID3D11SamplerState> m_pLinearSampler;
    ComPtr<ID3D11SamplerState> m_pPointSampler;
    ComPtr<ID3D11InputLayout> m_pInputLayout;
    ComPtr<ID3D11VertexShader> m_pMainVertexShader;
    ComPtr<ID3D11VertexShader> m_pDccVertexShader;
    std::array<ComPtr<ID3D11PixelShader>, size_t(D3d11Shader::kCount)> m_pixelShaders;
};

} // namespace vantu
