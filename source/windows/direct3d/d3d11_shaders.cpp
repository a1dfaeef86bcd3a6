/*
 * Creates the shader programs, samplers and input layout of a device and binds those that draws
 * have in common. CreateShaders makes the basic set first and the optional programs on request,
 * stopping at the first failure with the earlier objects still in their members. The D3d11Shader
 * value indexes both the table of compiled code and the array of created shaders, so the two stay
 * in step. Bind leaves the pixel shader, textures and buffers to the code that draws.
 */
#include "windows/direct3d/d3d11_shaders.h"

#include "windows/direct3d/shader_code.h"

namespace vantu {
namespace {

// The registers that the shaders name.
constexpr UINT kLinearSamplerSlot = 0;
constexpr UINT kPointSamplerSlot = 8;

// By D3d11Shader.
constexpr const ShaderCode* kPixelPrograms[] = {
    &g_ps40_rgb,         &g_ps40_yuv_planar,  &g_ps40_yuy2,         &g_ps40_uyvy,      &g_ps40_nv12,
    &g_ps40_dcc_getdiff, &g_ps40_dcc_gethalf, &g_ps40_dcc_getfinal, &g_ps40_customblt,
};
// Catches an enumerator added without a program, but not two entries in the wrong order.
static_assert(std::size(kPixelPrograms) == size_t(D3d11Shader::kCount));

// The semantic names must match the inputs of g_vs40_main, and the formats the members of
// D3d11Vertex. The offsets come to 0, 16 and 32 bytes.
constexpr D3D11_INPUT_ELEMENT_DESC kVertexElements[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, offsetof(D3d11Vertex, position), D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, offsetof(D3d11Vertex, color), D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(D3d11Vertex, texcoord), D3D11_INPUT_PER_VERTEX_DATA, 0},
};

bool CreateSampler(ID3D11Device* pDevice, D3D11_FILTER filter, ComPtr<ID3D11SamplerState>& pSampler,
                   const COperationTrace& trace)
{
    // Clamping keeps filtering at an edge from blending in texels of the opposite edge. The wide
    // LOD range leaves every mip level usable. The comparison, anisotropy and border values have
    // no effect with these filters and address modes.
    const D3D11_SAMPLER_DESC desc{
        .Filter = filter,
        .AddressU = D3D11_TEXTURE_ADDRESS_CLAMP,
        .AddressV = D3D11_TEXTURE_ADDRESS_CLAMP,
        .AddressW = D3D11_TEXTURE_ADDRESS_CLAMP,
        .MaxAnisotropy = 1,
        .ComparisonFunc = D3D11_COMPARISON_NEVER,
        .BorderColor = {1, 1, 1, 1},
        .MinLOD = -D3D11_FLOAT32_MAX,
        .MaxLOD = D3D11_FLOAT32_MAX,
    };
    return trace.Check(pDevice->CreateSamplerState(&desc, pSampler.Put()), "CreateSamplerState");
}

bool CreateVertexShader(ID3D11Device* pDevice, ShaderCode code, ComPtr<ID3D11VertexShader>& pShader,
                        const COperationTrace& trace)
{
    return trace.Check(pDevice->CreateVertexShader(code.data(), code.size_bytes(), nullptr, pShader.Put()),
                       "CreateVertexShader");
}

} // namespace

bool CD3d11Shaders::CreateShaders(ID3D11Device* pDevice, bool bDcc, bool bCustomBlt, const COperationTrace& trace)
{
    using enum D3d11Shader;
    if (!CreateSampler(pDevice, D3D11_FILTER_MIN_MAG_MIP_LINEAR, m_pLinearSampler, trace) ||
        !CreateSampler(pDevice, D3D11_FILTER_MIN_MAG_MIP_POINT, m_pPointSampler, trace))
        return false;
    // The runtime checks the elements against the input signature in the vertex shader's code,
    // which is why the bytecode is passed here too.
    if (!trace.Check(pDevice->CreateInputLayout(kVertexElements, std::size(kVertexElements), g_vs40_main.data(),
                                                g_vs40_main.size_bytes(), m_pInputLayout.Put()),
                     "CreateInputLayout"))
        return false;
    if (!CreateVertexShader(pDevice, g_vs40_main, m_pMainVertexShader, trace) ||
        !CreatePixelShaders(pDevice, {kRGB, kYUVPlanar, kYUY2, kUYVY, kNV12}, trace))
        return false;
    if (bDcc && (!CreatePixelShaders(pDevice, {kDccGetDiff, kDccGetHalf, kDccGetFinal}, trace) ||
                 !CreateVertexShader(pDevice, g_vs40_dcc, m_pDccVertexShader, trace)))
        return false;
    // Without the custom program there is nothing left to fail. Its own call name tells its
    // failure from those of the other pixel shaders in the trace.
    return !bCustomBlt || CreatePixelShaders(pDevice, {kCustomBlt}, trace, "CreatePixelShader customblt");
}

bool CD3d11Shaders::CreatePixelShaders(ID3D11Device* pDevice, std::initializer_list<D3d11Shader> shaders,
                                       const COperationTrace& trace, const char* szCall)
{
    for (const D3d11Shader shader : shaders) {
        // One index picks the code and the slot, so a shader is later found under the same
        // enumerator.
        const ShaderCode code = *kPixelPrograms[size_t(shader)];
        ID3D11PixelShader** ppShader = m_pixelShaders[size_t(shader)].Put();
        if (!trace.Check(pDevice->CreatePixelShader(code.data(), code.size_bytes(), nullptr, ppShader), szCall))
            return false;
    }
    return true;
}

void CD3d11Shaders::Free(const char* szOperation)
{
    ReleaseCom(m_pMainVertexShader, szOperation);
    ReleaseCom(m_pDccVertexShader, szOperation);
    ReleaseCom(m_pInputLayout, szOperation);
    ReleaseCom(m_pLinearSampler, szOperation);
    ReleaseCom(m_pPointSampler, szOperation);
    for (ComPtr<ID3D11PixelShader>& pShader : m_pixelShaders)
        ReleaseCom(pShader, szOperation);
}

void CD3d11Shaders::Bind(ID3D11DeviceContext* pContext) const
{
    ID3D11SamplerState* const pLinear = m_pLinearSampler.Get();
    ID3D11SamplerState* const pPoint = m_pPointSampler.Get();
    pContext->IASetInputLayout(m_pInputLayout.Get());
    // Four vertices of a strip make the two triangles of a quad, without an index buffer.
    pContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // Code that sets another vertex shader, such as the DCC one, has to put this one back for
    // ordinary draws.
    pContext->VSSetShader(m_pMainVertexShader.Get(), nullptr, 0);
    pContext->PSSetSamplers(kLinearSamplerSlot, 1, &pLinear);
    pContext->PSSetSamplers(kPointSamplerSlot, 1, &pPoint);
}

} // namespace vantu
