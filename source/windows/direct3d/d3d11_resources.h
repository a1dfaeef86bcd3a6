// Buffers, quads and textures of Direct3D 11.
#pragma once

#include "core/os/windows/com_ptr.h"
#include "render/common/operation_trace.h"
#include "render/common/orientation.h"

#include <d3d11.h>

#include <span>
#include <vector>

namespace vantu {

class CD3d11Device;

// A small buffer that is made at its first Write and rewritten only when its content changes. Its size never does.
class CD3d11Buffer
{
public:
    CD3d11Buffer() = default;
    explicit CD3d11Buffer(D3D11_BIND_FLAG bind) : m_bind(bind) {}

    // A failed creation traces ", <szCall> failed!" with the code.
    [[nodiscard]] bool Write(const CD3d11Device& device, std::span<const std::byte> content,
                             const COperationTrace& trace, const char* szCall = "CreateBuffer");
    [[nodiscard]] bool WriteFloats(const CD3d11Device& device, std::span<const float> values,
                                   const COperationTrace& trace)
    {
        return Write(device, std::as_bytes(values), trace);
    }

    ID3D11Buffer* Get() const { return m_pBuffer.Get(); }
    // Empties it, naming szOperation ("Class::Operation") should the release fault.
    void Free(const char* szOperation);

private:
    D3D11_BIND_FLAG m_bind = D3D11_BIND_CONSTANT_BUFFER;
    ComPtr<ID3D11Buffer> m_pBuffer;
    std::vector<std::byte> m_vecContent;
};

// A textured rectangle: its four vertices and its place on the target.
class CD3d11Quad
{
public:
    // destination is in pixels and may be mirrored. Cheap when nothing has changed. A failure is traced on behalf of
    // the owner's szOperation, with szCall for the call that made the buffers.
    [[nodiscard]] bool Set(const CD3d11Device& device, const RectF& destination,
                           const Corners& texcoords = kUnitCorners, uint8_t alpha = UINT8_MAX,
                           const char* szOperation = "CreateVertex", const char* szCall = "CreateBuffer");
    // Makes the buffers, with a failure traced as trace's szCall.
    [[nodiscard]] bool Create(const CD3d11Device& device, const COperationTrace& trace,
                              const char* szCall = "CreateBuffer");
    void Bind(ID3D11DeviceContext* pContext) const;
    // The vertices, then the position.
    void Free(const char* szOperation);

private:
    [[nodiscard]] bool Write(const CD3d11Device& device, const RectF& destination, const Corners& texcoords,
                             uint8_t alpha, const COperationTrace& trace, const char* szCall);

    CD3d11Buffer m_vertices{D3D11_BIND_VERTEX_BUFFER};
    CD3d11Buffer m_position;
};

enum class D3d11TextureUse
{
    kFixed,          // Filled when it is made, or from a staging one.
    kDynamic,        // Written by Map.
    kStaging,        // Written by Map and copied into a fixed one. It has no views.
    kTarget,         // Drawn into.
    kMipMappedTarget // The same, with levels for GenerateMips.
};

// A texture with its views.
class CD3d11Texture
{
public:
    // Empty after a failure. What it held before, and what a failure leaves, is released as trace's operation.
    [[nodiscard]] bool Create(const CD3d11Device& device, VantuSize size, DXGI_FORMAT format, D3d11TextureUse use,
                              const COperationTrace& trace, const D3D11_SUBRESOURCE_DATA* pContent = nullptr);
    // From top-down 32-bit pixels.
    [[nodiscard]] bool CreateBGR32TextureAndFillData(const CD3d11Device& device, const PictureView& pixels,
                                                     bool bHasAlpha);

    ID3D11Texture2D* Get() const { return m_pTexture.Get(); }
    ID3D11ShaderResourceView* View() const { return m_pView.Get(); }
    ID3D11RenderTargetView* TargetView() const { return m_pTargetView.Get(); }
    VantuSize Size() const { return m_size; }
    explicit operator bool() const { return bool(m_pTexture); }
    // The texture, then its views.
    void Free(const char* szOperation);

private:
    ComPtr<ID3D11Texture2D> m_pTexture;
    ComPtr<ID3D11ShaderResourceView> m_pView;
    ComPtr<ID3D11RenderTargetView> m_pTargetView;
    VantuSize m_size{};
};

} // namespace vantu
