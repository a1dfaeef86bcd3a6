#pragma once

#include "windows/direct3d/d3d11_dcc.h"
#include "windows/draw_direct3d/draw_ctx_d3d11.h"
#include "windows/draw_direct3d/draw_pic_d3d.h"

namespace vantu {

// A Direct3D 11 picture of any format: the formats differ only in their planes, and in their names in the traces.
class CDrawPic_D3d11 : public CDrawPic_D3d
{
public:
    [[nodiscard]] static KvResult CreateInstance(const DrawPicDesc& desc, CDrawCtx_D3d11& ctx, IDrawPicture** ppOut);
    CDrawPic_D3d11(const DrawPicDesc& desc, CDrawCtx_D3d11& ctx);
    // Uninit: the class's textures, then the base's buffers.
    ~CDrawPic_D3d11() override;

protected:
    [[nodiscard]] bool DoCreateTexture() final;
    [[nodiscard]] bool DoCreateVertex() final;
    [[nodiscard]] bool DoUpdateData(const RawDesc& raw) override;
    [[nodiscard]] bool DoUpdateVertex() override;
    [[nodiscard]] bool DoDraw() override;

    const CD3d11Device& m_device;
    CD3d11Planes m_planes;
    CD3d11Quad m_quad;

private:
    const char* Variant() const { return m_desc.bDynamic ? "Dynamic" : "Default"; }
    bool IsPlanar() const { return LayoutOf(m_desc) == FrameLayout::kYUV420Planar; }

    static constexpr const char* kBaseName = "CDrawPic_D3d11_Base";

    const TraceOwner m_base{this, kBaseName, true};
    const TraceOwner m_trace;
    const TraceOwner m_steps; // For the steps of the picture itself.
};

// Planar 4:2:0 video, whose luma is doubled by directional cubic convolution while it asks for that and is enlarged.
// The targets take far more memory than the frame, so they are made only when first needed.
class CDrawPic_D3d11_YUV420Planar_WithDcc final : public CDrawPic_D3d11
{
public:
    using CDrawPic_D3d11::CDrawPic_D3d11;
    // Uninit: the targets, the badge and their buffers, before the planar picture's.
    ~CDrawPic_D3d11_YUV420Planar_WithDcc() override { m_dcc.Free(m_dccTrace("Uninit").QualifiedName().c_str()); }

private:
    [[nodiscard]] bool DoUpdateData(const RawDesc& raw) override;
    [[nodiscard]] bool DoUpdateVertex() override;
    [[nodiscard]] bool DoDraw() override;

    [[nodiscard]] bool DoCreateDcc();
    [[nodiscard]] bool DoUpdateVertexMark();

    const TraceOwner m_dccTrace{this, "CDrawPic_D3d11_YUV420Planar_WithDcc", true};
    CD3d11Dcc m_dcc;
};

} // namespace vantu
