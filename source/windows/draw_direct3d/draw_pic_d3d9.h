#pragma once

#include "windows/direct3d/d3d9_dcc.h"
#include "windows/direct3d/d3d9_pass.h"
#include "windows/draw_direct3d/d3d9_pic_textures.h"
#include "windows/draw_direct3d/draw_ctx_d3d9.h"
#include "windows/draw_direct3d/draw_pic_d3d.h"

namespace vantu {

// A Direct3D 9 picture of any format: the formats differ only in their planes and shader, and in their names in the
// traces. Only a dynamic picture has anything in a plain device's default pool.
class CDrawPic_D3d9 : public CDrawPic_D3d
{
public:
    [[nodiscard]] static KvResult CreateInstance(const DrawPicDesc& desc, CDrawCtx_D3d9& ctx, IDrawPicture** ppOut);
    CDrawPic_D3d9(const DrawPicDesc& desc, CDrawCtx_D3d9& ctx, const char* szClass);
    // Uninit: the vertex buffer, then the textures.
    ~CDrawPic_D3d9() override;

protected:
    [[nodiscard]] bool DoCreateTexture() final { return m_textures.DoCreateTexture(m_aligned.size); }
    [[nodiscard]] bool DoCreateVertex() final
    {
        return m_quad.Create(m_device, m_trace("DoCreateVertex"), "CreateVertexBuffer");
    }
    [[nodiscard]] bool DoUpdateData(const RawDesc& raw) override { return m_textures.DoUpdateData(raw, m_aligned); }
    [[nodiscard]] bool DoUpdateVertex() override;
    [[nodiscard]] bool DoDraw() override { return DrawPass(m_device, Pass(), m_quad, m_trace("DoDraw")); }

    D3d9Pass Pass() const;

    const TraceOwner m_trace;
    const CD3d9Device& m_device;
    const CD3d9Shaders& m_shaders;
    CD3d9PicTextures m_textures;
    CD3d9QuadBuffer m_quad;
};

// Planar 4:2:0 video, whose luma is doubled by directional cubic convolution while it asks for that and is enlarged.
// The targets take far more memory than the frame, so they are made only when first needed.
class CDrawPic_D3d9_YUV420Planar_WithDcc final : public CDrawPic_D3d9
{
public:
    CDrawPic_D3d9_YUV420Planar_WithDcc(const DrawPicDesc& desc, CDrawCtx_D3d9& ctx) : CDrawPic_D3d9(desc, ctx, kName) {}
    // Uninit: the badge's buffer, the badge and the targets, before the planar picture's.
    ~CDrawPic_D3d9_YUV420Planar_WithDcc() override;

private:
    static constexpr const char* kName = "CDrawPic_D3d9_YUV420Planar_WithDcc";

    [[nodiscard]] bool DoUpdateData(const RawDesc& raw) override;
    [[nodiscard]] bool DoUpdateVertex() override;
    [[nodiscard]] bool DoDraw() override;

    [[nodiscard]] bool CreateDcc();
    [[nodiscard]] bool DoUpdateVertexMark();
    [[nodiscard]] bool DoDraw_dcc();

    const TraceOwner m_dccTrace{this, kName, true};
    CD3d9Dcc m_dcc;
    CD3d9QuadBuffer m_markQuad;
};

} // namespace vantu
