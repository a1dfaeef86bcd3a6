#pragma once

#include "windows/direct3d/frame_layout.h"
#include "windows/draw_direct3d/draw_ctx_d3d.h"

namespace vantu {

// What the Direct3D draw pictures have in common. The textures hold the valid rectangle as EvenAlignRect widens it.
// Every operation gives kOk: a failure makes the context gone instead.
class CDrawPic_D3d : public CComponent<IDrawPicture>
{
public:
    [[nodiscard]] bool Init();

    [[nodiscard]] KvResult UpdateData(const uint8_t* pData) final;
    [[nodiscard]] KvResult UpdateDataExtraFlag(uint32_t ulFlags) final;
    [[nodiscard]] KvResult UpdateVertex(const DrawPicPlacement& placement) final;
    [[nodiscard]] KvResult Draw() final;

protected:
    // The operations are traced as szClass. Where the flags are a step, UpdateDataExtraFlag is refused and traced like
    // the other operations when the context is gone; otherwise it only takes them.
    CDrawPic_D3d(const DrawPicDesc& desc, CDrawCtx_D3d& ctx, const char* szClass, bool bFlagsAreAStep);

    static FrameLayout LayoutOf(const DrawPicDesc& desc) { return *FrameLayoutOf(desc.Raw().type); }

    [[nodiscard]] virtual bool DoCreateTexture() = 0;
    [[nodiscard]] virtual bool DoCreateVertex() = 0;
    [[nodiscard]] virtual bool DoUpdateData(const RawDesc& raw) = 0;
    // Places the picture as m_placement says.
    [[nodiscard]] virtual bool DoUpdateVertex() = 0;
    [[nodiscard]] virtual bool DoDraw() = 0;

    bool IsBlended() const { return m_desc.format == DrawPicFormat::kBGRA; }
    // In the back buffer.
    RectF Destination() const;
    Corners Texcoords(VantuSize texture) const;
    // Whether this draw doubles a luma plane of that size; if so the pass is timed. Traces the test, after szLead.
    [[nodiscard]] bool ChooseDcc(const char* szLead, VantuSize luma);

    const DrawPicDesc m_desc;
    const EvenSize m_aligned;
    DrawPicPlacement m_placement{};

private:
    template <class Step>
    [[nodiscard]] KvResult RunStep(const char* szOperation, const char* szStep, Step step);
    [[nodiscard]] bool Place();

    const TraceOwner m_operations;
    CDrawCtx_D3d& m_ctx;
    VantuPoint m_origin{}; // The context's, when the picture was placed.
    const bool m_bFlagsAreAStep;
    bool m_bAllowDcc = false;
};

} // namespace vantu
