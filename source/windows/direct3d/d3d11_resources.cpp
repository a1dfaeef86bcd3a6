/*
 * Makes and refreshes the GPU objects that a draw needs: small buffers, a quad built from two of
 * them, and textures with their views. A buffer keeps a copy of its last content, so a repeated
 * Write with equal bytes costs a comparison and no upload. The quad splits its data into vertices
 * in clip space and a placement in pixels, which Bind sets for the vertex shader. Textures derive
 * their views from the bind flags that DescribeTexture chose for the use.
 */
#include "windows/direct3d/d3d11_resources.h"

#include "windows/direct3d/d3d11_device.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr UINT kPositionSlot = 1; // cbPicInfo
// In the order of a triangle strip: top left, top right, bottom left, bottom right. Clip space has
// y pointing up. The texture coordinates passed to Write are matched to these by index.
constexpr Corners kClipCorners{{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}};
// Every quad lies at the same depth; no depth buffer is bound.
constexpr float kQuadDepth = 0.5f;
constexpr float kQuadW = 1.0f;

D3D11_TEXTURE2D_DESC DescribeTexture(VantuSize size, DXGI_FORMAT format, D3d11TextureUse use)
{
    D3D11_TEXTURE2D_DESC desc{
        .Width = UINT(size.width),
        .Height = UINT(size.height),
        .MipLevels = 1,
        .ArraySize = 1,
        .Format = format,
        .SampleDesc = {.Count = 1},
        .Usage = D3D11_USAGE_DEFAULT,
        .BindFlags = D3D11_BIND_SHADER_RESOURCE,
    };
    switch (use) {
    case D3d11TextureUse::kFixed: break;
    case D3d11TextureUse::kDynamic:
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        break;
    case D3d11TextureUse::kStaging:
        desc.Usage = D3D11_USAGE_STAGING;
        // A staging texture can't be bound to the pipeline. Create sees the zero flags and makes
        // no views.
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        break;
    case D3d11TextureUse::kMipMappedTarget:
        // Zero asks for the full chain of levels down to 1 x 1. Generating mips needs both the
        // shader resource and the render target flag, hence the fall through.
        desc.MipLevels = 0;
        desc.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
        [[fallthrough]];
    case D3d11TextureUse::kTarget: desc.BindFlags |= D3D11_BIND_RENDER_TARGET; break;
    }
    return desc;
}

} // namespace

bool CD3d11Buffer::Write(const CD3d11Device& device, std::span<const std::byte> content, const COperationTrace& trace,
                         const char* szCall)
{
    if (!m_pBuffer) {
        const D3D11_BUFFER_DESC desc{UINT(content.size()), D3D11_USAGE_DEFAULT, UINT(m_bind)};
        const D3D11_SUBRESOURCE_DATA data{content.data()};
        if (!trace.Check(device->CreateBuffer(&desc, &data, m_pBuffer.Put()), szCall))
            return false;
    } else if (!std::ranges::equal(content, m_vecContent)) {
        // A null box replaces the whole buffer, reading as many bytes as it was created with, so
        // content must keep the length of the first Write.
        device.Context()->UpdateSubresource(m_pBuffer.Get(), 0, nullptr, content.data(), 0, 0);
    }
    // Reached only once the buffer exists. After a failed creation the next Write tries to create
    // it again.
    m_vecContent.assign(content.begin(), content.end());
    return true;
}

bool CD3d11Quad::Set(const CD3d11Device& device, const RectF& destination, const Corners& texcoords, uint8_t alpha,
                     const char* szOperation, const char* szCall)
{
    return Write(device, destination, texcoords, alpha, device.Owner()(szOperation), szCall);
}

bool CD3d11Quad::Create(const CD3d11Device& device, const COperationTrace& trace, const char* szCall)
{
    // The empty destination is a placeholder. A later Set replaces it by updating the same
    // buffers.
    return Write(device, {}, kUnitCorners, UINT8_MAX, trace, szCall);
}

bool CD3d11Quad::Write(const CD3d11Device& device, const RectF& destination, const Corners& texcoords, uint8_t alpha,
                       const COperationTrace& trace, const char* szCall)
{
    // Maps 0..255 to 0..1, so 128 gives about 0.502. All four channels carry it, to fade colour
    // and alpha alike.
    const float a = float(alpha) / UINT8_MAX;
    std::array<D3d11Vertex, 4> vertices;
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {{kClipCorners[i].x, kClipCorners[i].y, kQuadDepth, kQuadW}, {a, a, a, a}, texcoords[i]};
    // Left, top, width and height. A mirrored destination gives a negative extent: left 100 and
    // right 40 make a width of -60.
    const float position[] = {destination.left, destination.top, destination.right - destination.left,
                              destination.bottom - destination.top};

    // The vertices don't depend on the destination, so moving a quad rewrites just the position
    // buffer.
    return m_vertices.Write(device, std::as_bytes(std::span(vertices)), trace, szCall) &&
           m_position.Write(device, std::as_bytes(std::span(position)), trace, szCall);
}

void CD3d11Buffer::Free(const char* szOperation)
{
    ReleaseCom(m_pBuffer, szOperation);
    m_vecContent.clear();
}

void CD3d11Quad::Free(const char* szOperation)
{
    m_vertices.Free(szOperation);
    m_position.Free(szOperation);
}

void CD3d11Quad::Bind(ID3D11DeviceContext* pContext) const
{
    ID3D11Buffer* const pVertices = m_vertices.Get();
    ID3D11Buffer* const pPosition = m_position.Get();
    const UINT uStride = sizeof(D3d11Vertex);
    const UINT uOffset = 0;
    pContext->IASetVertexBuffers(0, 1, &pVertices, &uStride, &uOffset);
    pContext->VSSetConstantBuffers(kPositionSlot, 1, &pPosition);
}

void CD3d11Texture::Free(const char* szOperation)
{
    ReleaseCom(m_pTexture, szOperation);
    ReleaseCom(m_pView, szOperation);
    ReleaseCom(m_pTargetView, szOperation);
    m_size = {};
}

bool CD3d11Texture::Create(const CD3d11Device& device, VantuSize size, DXGI_FORMAT format, D3d11TextureUse use,
                           const COperationTrace& trace, const D3D11_SUBRESOURCE_DATA* pContent)
{
    const std::string strOperation = trace.QualifiedName();
    Free(strOperation.c_str());
    const D3D11_TEXTURE2D_DESC desc = DescribeTexture(size, format, use);
    // Set before the outcome is known. The Free on the failure path puts it back to zero.
    m_size = size;
    if (trace.Check(device->CreateTexture2D(&desc, pContent, m_pTexture.Put()), "CreateTexture2D") &&
        (!(desc.BindFlags & D3D11_BIND_SHADER_RESOURCE) ||
         trace.Check(device->CreateShaderResourceView(Get(), nullptr, m_pView.Put()), "CreateShaderResourceView")) &&
        (!(desc.BindFlags & D3D11_BIND_RENDER_TARGET) ||
         trace.Check(device->CreateRenderTargetView(Get(), nullptr, m_pTargetView.Put()), "CreateRenderTargetView")))
        return true;
    Free(strOperation.c_str());
    return false;
}

bool CD3d11Texture::CreateBGR32TextureAndFillData(const CD3d11Device& device, const PictureView& pixels, bool bHasAlpha)
{
    // The pitch becomes unsigned, so the rows must run top down with a positive pitch. Without
    // alpha, the X8 format makes the shader read the fourth channel as 1.
    const D3D11_SUBRESOURCE_DATA content{pixels.planes[0], UINT(pixels.pitches[0])};
    return Create(device, {int32_t(pixels.ulWidth), int32_t(pixels.ulHeight)},
                  bHasAlpha ? DXGI_FORMAT_B8G8R8A8_UNORM : DXGI_FORMAT_B8G8R8X8_UNORM, D3d11TextureUse::kFixed,
                  device.Owner()("CreateBGR32TextureAndFillData"), &content);
}

} // namespace vantu
