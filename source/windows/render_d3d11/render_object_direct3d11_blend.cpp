// Composing the back buffer: background, frame, cursor and pictures. Everything has been prepared, so nothing can fail.
#include "vantu/video_frame.h"
#include "windows/render_d3d11/render_object_direct3d11.h"

namespace vantu {

void CRenderObject_Direct3D11::Blend(const RawDesc* pRaw, const VantuSize* pCursorSpace)
{
    m_device.ClearBackBuffer(m_backgroundColor);
    // PrepareRaw2Buffer keeps raw2 only if an option or the cursor needs it; otherwise the frame
    // goes straight to the back buffer.
    if (pRaw && m_frame.raw2) {
        DrawThroughRaw2(*pRaw, pCursorSpace);
    } else {
        m_device.BindBackBuffer();
        if (pRaw)
            BltRawBuffer(*pRaw, m_frame.quad);
    }

    // Drawn last, the pictures lie over both frame and cursor. PreparePictures must have filled
    // each pRef before.
    for (const auto& [ulId, picture] : m_mapPicObjs) {
        if (!picture.IsHidden())
            DrawOverlay(*picture.pRef);
    }
    m_device.UnbindTarget();
}

void CRenderObject_Direct3D11::DrawThroughRaw2(const RawDesc& raw, const VantuSize* pCursorSpace)
{
    // The cursor is drawn at the frame's own size, so the last pass scales, rotates and mirrors it
    // together with the frame.
    m_device.BindTarget(m_frame.raw2);
    BltRawBuffer(raw, m_frame.raw2Quad);
    if (m_pCursorObj && pCursorSpace)
        DrawOverlay(*m_pCursorObj->pRef);
    // A texture cannot be read by a shader while it is bound as the target, so raw2 is unbound
    // before it becomes the source.
    m_device.BindBackBuffer();

    const float scale = CalcScaleRatio(m_frame.planes.Size(), SizeOf(m_frame.destination), raw.rotation);
    if (m_options.bCustomBlt && m_bltMode == BltMode::kCustom && m_shaderMonitor.AllowsExpensiveShader() &&
        IsWorthCustomBlt(scale)) {
        m_shaderMonitor.SetCurrentShader(ShaderCost::kExpensive);
        m_device.Draw({D3d11Shader::kCustomBlt, {m_frame.raw2.View()}, false, m_frame.customBltConstants.Get()},
                      m_frame.quad);
        return;
    }

    // The smaller levels still hold the previous picture until they are made again from the new
    // one.
    if (m_options.bKeepRaw2)
        m_device.Context()->GenerateMips(m_frame.raw2.View());
    m_device.Draw({D3d11Shader::kRGB, {m_frame.raw2.View()}}, m_frame.quad);
}

void CRenderObject_Direct3D11::BltRawBuffer(const RawDesc& raw, const CD3d11Quad& quad)
{
    // The DCC targets exist for planar 4:2:0 only; other layouts, and frames not worth the cost,
    // take the plain pass.
    if (FrameLayoutOf(raw.type) == FrameLayout::kYUV420Planar && WantsDcc(raw)) {
        m_shaderMonitor.SetCurrentShader(ShaderCost::kExpensive);
        m_frame.dcc.Draw(m_device, m_frame.planes, quad);
    } else {
        m_device.Draw(m_frame.planes.Pass(), quad);
    }
}

bool CRenderObject_Direct3D11::WantsDcc(const RawDesc& raw) const
{
    const VantuSize source = m_frame.planes.Size();
    const VantuSize destination = SizeOf(m_frame.destination);
    const bool bAllowed = m_shaderMonitor.AllowsExpensiveShader();
    TraceObj(kTraceInfo, this,
             "CRenderObject_Direct3D11::BltRawBuffer dcc test render src: %dx%d, dst: %dx%d, %d,%d,%d", source.width,
             source.height, destination.width, destination.height, m_options.bDCC, bAllowed,
             raw.bWantsDcc ? kFrameCubicUpscale : 0);
    // m_frame.dcc is empty when the option is off or the frame is too large.
    return m_frame.dcc && bAllowed && raw.bWantsDcc && IsWorthDcc(source, destination);
}

void CRenderObject_Direct3D11::DrawOverlay(const BackEndObject& object) const
{
    // The cast holds because CreateOverlay makes the objects for both pictures and cursor.
    const auto& overlay = static_cast<const Overlay&>(object);
    m_device.Draw({D3d11Shader::kRGB, {overlay.texture.View()}, true}, overlay.quad);
}

} // namespace vantu
