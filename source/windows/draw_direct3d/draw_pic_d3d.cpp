/*
 * Runs the public operations of a picture as steps that the context may refuse, and hands the API
 * work to virtual methods of the derived class. Callers see success whatever a step returned; the
 * context carries the failure. The placement is kept in window coordinates and turned into back
 * buffer coordinates with the context's origin as it was at the last placing.
 */
#include "windows/draw_direct3d/draw_pic_d3d.h"

#include "render/common/expensive_passes.h"
#include "render/common/placement.h"

namespace vantu {

CDrawPic_D3d::CDrawPic_D3d(const DrawPicDesc& desc, CDrawCtx_D3d& ctx, const char* szClass, bool bFlagsAreAStep)
    : m_desc(desc), m_aligned(EvenAlignRect(desc)), m_operations{this, szClass}, m_ctx(ctx),
      m_bFlagsAreAStep(bFlagsAreAStep)
{}

template <class Step>
KvResult CDrawPic_D3d::RunStep(const char* szOperation, const char* szStep, Step step)
{
    const COperationTrace trace = m_operations(szOperation);
    // A failure is traced and marks the device gone, which DrawEnd reports.
    (void)m_ctx.UnlessGone(trace, [&] { return trace.SubStep(step(), szStep); });
    return kOk;
}

// A failed texture skips the vertex step, and the result is still true, so the picture exists even
// on a device that is gone.
bool CDrawPic_D3d::Init()
{
    const COperationTrace trace = m_operations("Init");
    // A failure is traced and marks the device gone, which DrawEnd reports.
    (void)m_ctx.UnlessGone(trace, [&] {
        return trace.SubStep(DoCreateTexture(), "DoCreateTexture") && trace.SubStep(DoCreateVertex(), "DoCreateVertex");
    });
    return true;
}

KvResult CDrawPic_D3d::UpdateData(const uint8_t* pData)
{
    return RunStep("UpdateData", "DoUpdateData", [&] { return DoUpdateData(m_desc.Raw(pData)); });
}

KvResult CDrawPic_D3d::UpdateDataExtraFlag(uint32_t ulFlags)
{
    m_bAllowDcc = (ulFlags & kFrameCubicUpscale) != 0;
    if (!m_bFlagsAreAStep)
        return kOk;
    return RunStep("UpdateDataExtraFlag", "DoUpdateDataExtraFlag", [] { return true; });
}

KvResult CDrawPic_D3d::UpdateVertex(const DrawPicPlacement& placement)
{
    // Stored outside the step, so it is kept even when the context refuses the step.
    m_placement = placement;
    return RunStep("UpdateVertex", "DoUpdateVertex", [&] { return Place(); });
}

// When the area moves, a picture that keeps its place in the window has another one in the back buffer.
KvResult CDrawPic_D3d::Draw()
{
    return RunStep("Draw", "DoDraw", [&] { return (m_origin == m_ctx.Origin() || Place()) && DoDraw(); });
}

bool CDrawPic_D3d::Place()
{
    // Must come first: DoUpdateVertex gets its rectangle from Destination(), which reads m_origin.
    m_origin = m_ctx.Origin();
    return DoUpdateVertex();
}

RectF CDrawPic_D3d::Destination() const
{
    return EdgesOf(RelativeTo(m_origin, m_placement.destination));
}

// The source rectangle counts from the valid rectangle, but the texture starts at the widened one.
// If widening added a column on the left, placement.x is 1 and a source at x 0 samples from texel
// 1.
Corners CDrawPic_D3d::Texcoords(VantuSize texture) const
{
    VantuRect source = m_placement.source;
    source.x += m_aligned.placement.x;
    source.y += m_aligned.placement.y;
    return CalcFrameTexcoords(source, texture, SizeOf(Unmirrored(m_placement.destination)), m_placement.rotation,
                              m_placement.mirroring);
}

bool CDrawPic_D3d::ChooseDcc(const char* szLead, VantuSize luma)
{
    CShaderMonitor& monitor = m_ctx.ShaderMonitor();
    const VantuSize shown = SizeOf(Unmirrored(m_placement.destination));
    TraceObj(kTraceInfo, this, "%sdcc test render rgnSrc:%dx%d, rgnDst: %dx%d, %d,%d,%d", szLead, luma.width,
             luma.height, shown.width, shown.height, m_desc.bDynamic, monitor.AllowsExpensiveShader(), m_bAllowDcc);

    // A zero luma width means that the caller cannot double, and is ruled out before IsWorthDcc
    // sees it.
    const bool bDcc = m_bAllowDcc && monitor.AllowsExpensiveShader() && luma.width > 0 && IsWorthDcc(luma, shown);
    if (bDcc)
        monitor.SetCurrentShader(ShaderCost::kExpensive);
    return bDcc;
}

} // namespace vantu
