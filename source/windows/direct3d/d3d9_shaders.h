#pragma once

#include "windows/direct3d/d3d9_device.h"

#include <array>

namespace vantu {

enum class D3d9Shader
{
    // Model 2.0
    kCopy,
    kRGB,
    kYUV420,
    kNV12,
    kYUY2, // One point-sampled texture of pixel pairs, with its width in c0.x.
    kUYVY,
    kYUY2Split, // Two textures of the same rows: A8L8 pixels and A8R8G8B8 pixel pairs.
    kUYVYSplit,
    // Model 3.0
    kCustomBlt,
    kDCCGetDiff,
    kDCCGetHalf,
    kDCCGetFinal,
    kCount,
};

constexpr D3d9Shader kD3d9DccShaders[] = {D3d9Shader::kDCCGetDiff, D3d9Shader::kDCCGetHalf, D3d9Shader::kDCCGetFinal};

// The pixel shaders that an owner has made on its device.
class CD3d9Shaders
{
public:
    CallResult SafeCreatePixelShader(const CD3d9Device& device, D3d9Shader shader);
    // szOperation ("Vantu::Class::Operation") is named should a release fault.
    void Free(const char* szOperation)
    {
        for (ComPtr<IDirect3DPixelShader9>& pShader : m_shaders)
            ReleaseCom(pShader, szOperation);
    }

    // Null when it was not made.
    IDirect3DPixelShader9* operator[](D3d9Shader shader) const { return m_shaders[size_t(shader)].Get(); }
    bool HasDcc() const { return (*this)[D3d9Shader::kDCCGetFinal]; }

    // The name of its byte code, for traces.
    static const char* NameOf(D3d9Shader shader);

private:
    std::array<ComPtr<IDirect3DPixelShader9>, size_t(D3d9Shader::kCount)> m_shaders;
};

} // namespace vantu
