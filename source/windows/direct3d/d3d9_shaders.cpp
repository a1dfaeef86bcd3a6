/*
 * Creates pixel shaders from embedded byte code and names them for traces. A D3d9Shader value
 * indexes both kPrograms and the owner's m_shaders, so the enum and the table must keep the same
 * order.
 */
#include "windows/direct3d/d3d9_shaders.h"

#include "windows/direct3d/shader_code.h"

namespace vantu {
namespace {

struct Program
{
    const ShaderCode& code;
    const char* szName;
};

// Pairs the byte code with its symbol's spelling, so that the traced name cannot drift from the
// code used.
#define PROGRAM(symbol)                                                                                                \
    Program                                                                                                            \
    {                                                                                                                  \
        symbol, #symbol                                                                                                \
    }

// By D3d9Shader.
constexpr Program kPrograms[] = {
    PROGRAM(g_ps20_copy),      PROGRAM(g_ps20_rgb),         PROGRAM(g_ps20_yuv420),      PROGRAM(g_ps20_nv12),
    PROGRAM(g_ps20_yuy2),      PROGRAM(g_ps20_uyvy),        PROGRAM(g_ps20_yuy2_split),  PROGRAM(g_ps20_uyvy_split),
    PROGRAM(g_ps30_customblt), PROGRAM(g_ps30_dcc_getdiff), PROGRAM(g_ps30_dcc_gethalf), PROGRAM(g_ps30_dcc_getfinal),
};
// Catches a missing or surplus entry, but not two that are swapped.
static_assert(std::size(kPrograms) == size_t(D3d9Shader::kCount));

} // namespace

CallResult CD3d9Shaders::SafeCreatePixelShader(const CD3d9Device& device, D3d9Shader shader)
{
    // No length is passed: Direct3D reads the tokens up to the end token in the byte code.
    const auto* pCode = reinterpret_cast<const DWORD*>(kPrograms[size_t(shader)].code.data());
    IDirect3DPixelShader9** ppShader = m_shaders[size_t(shader)].Put();
    return SafeCall([&] { return device->CreatePixelShader(pCode, ppShader); });
}

const char* CD3d9Shaders::NameOf(D3d9Shader shader)
{
    return kPrograms[size_t(shader)].szName;
}

} // namespace vantu
