#include "windows/draw_direct3d/draw_ctx_d3d.h"

#include "core/rect.h"
#include "render/common/placement.h"
#include "render/common/window_geometry.h"

namespace vantu {

template <class Step>
bool CDrawCtx_D3d::RunStep(const char* szOperation, const char* szStep, Step step)
{
    const COperationTrace trace = m_family(szOperation);
    return UnlessGone(trace, [&] { return trace.SubStep(step(), szStep); });
}

bool CDrawCtx_D3d::TraceGone(const COperationTrace& trace, const char* szCall) const
{
    const TraceSite site = trace.Site();
    TraceObj(kTraceError, site.pObject, "Vantu::%s::%s(), %s->%s()!", site.szClass, site.szOperation,
             site.pObject == this ? "this" : "m_pCtx", szCall);
    return false;
}

bool CDrawCtx_D3d::Attach(HWND hWnd, const VantuRect& area)
{
    m_hWnd = hWnd;
    m_area = area;
    return m_trace("Init").SubStep(DoCreate(), "DoCreate");
}

bool CDrawCtx_D3d::DoCreate()
{
    m_hMonitor = MonitorOfArea(m_hWnd, m_area, MONITOR_DEFAULTTOPRIMARY);
    m_bNeedCheck = false;
    return m_family("DoCreate").SubStep(CreateDevice(m_hMonitor), "CreateDevice");
}

bool CDrawCtx_D3d::DoReset()
{
    m_bNeedCheck = false;
    return m_family("DoReset").SubStep(ResetDevice(), "ResetDevice");
}

KvResult CDrawCtx_D3d::Move(const VantuRect& area)
{
    const bool bResized = SizeOf(std::exchange(m_area, area)) != SizeOf(area);
    // A failure is traced and marks the device gone, which DrawEnd reports.
    (void)RunStep("Move", "DoReset", [&] { return !bResized || DoReset(); });
    return kOk;
}

// A picture that no texture can hold is refused here. Trying would cost the device, and its successor, for ever.
KvResult CDrawCtx_D3d::CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture)
{
    const COperationTrace trace = m_family("CreateDrawPicture");
    if (!desc.HasKnownFormat()) {
        trace.Error(", unknown fmt! fmt = %d", int(desc.format));
        return kFailed;
    }

    const VantuSize size = EvenAlignRect(desc).size;
    if (!m_bGone && (size.width > MaxTextureSize().width || size.height > MaxTextureSize().height)) {
        trace.Error(", too large for a texture! w = %d,h = %d.", size.width, size.height);
        return kFailed;
    }
    return CreatePicture(desc, ppPicture);
}

KvResult CDrawCtx_D3d::FillColor(const VantuRect& rect, const VantuColor& color)
{
    // A failure is traced and marks the device gone, which DrawEnd reports.
    (void)RunStep("FillColor", "DoFillColor", [&] { return DoFillColor(InBackBuffer(rect), color); });
    return kOk;
}

KvResult CDrawCtx_D3d::SetClipping(const VantuRect& rect)
{
    // A failure is traced and marks the device gone, which DrawEnd reports.
    (void)RunStep("SetClipping", "DoSetClipping", [&] { return DoSetClipping(InBackBuffer(rect)); });
    return kOk;
}

RECT CDrawCtx_D3d::InBackBuffer(const VantuRect& rect) const
{
    const std::optional<VantuRect> inside = IntersectRectXYWH(rect, m_area);
    return inside ? VantuRect_2_RECT(RelativeTo(Origin(), *inside)) : RECT{};
}

KvResult CDrawCtx_D3d::DrawBegin()
{
    m_shaderMonitor.StartRender();
    // A failure is traced and marks the device gone, which DrawEnd reports.
    (void)RunStep("DrawBegin", "DoDrawBegin", [&] { return DoDrawBegin() && DoSetClipping(InBackBuffer(m_area)); });
    return kOk;
}

KvResult CDrawCtx_D3d::DrawEnd()
{
    if (!RunStep("DrawEnd", "DoDrawEnd", [&] { return DoDrawEnd(); }))
        return kFailed;
    m_bNeedCheck = m_bNeedCheck || HasLeftItsMonitor();
    return m_bNeedCheck ? kCheckDevice : kOk;
}

bool CDrawCtx_D3d::DoDrawEnd()
{
    if (!m_family("DoDrawEnd").SubStep(PresentDevice(), "PresentDevice"))
        return false;
    m_shaderMonitor.FinishRender();
    return true;
}

bool CDrawCtx_D3d::HasLeftItsMonitor() const
{
    const HMONITOR hMonitor = MonitorOfArea(m_hWnd, m_area, MONITOR_DEFAULTTONULL);
    if (!hMonitor)
        m_family("DrawEnd").Warning(", out of monitor.");
    else if (hMonitor != m_hMonitor)
        TraceMonitorChange(m_family("DrawEnd"), kTraceWarning, hMonitor);
    return hMonitor != m_hMonitor;
}

void CDrawCtx_D3d::TraceMonitorChange(const COperationTrace& trace, TraceLevel level, HMONITOR hMonitor) const
{
    trace.At(level, ", monitor change! 0x%x -> 0x%x.", TraceAddress(m_hMonitor), TraceAddress(hMonitor));
}

DrawDeviceState CDrawCtx_D3d::GetDeviceState()
{
    if (m_bGone)
        return DrawDeviceState::kGone;

    const COperationTrace trace = m_trace("CheckDeviceState");
    const HMONITOR hMonitor = MonitorOfArea(m_hWnd, m_area, MONITOR_DEFAULTTONULL);
    if (!hMonitor) {
        trace.Info(", out of monitor.");
        return DrawDeviceState::kNotDrawable;
    }
    const DrawDeviceState state = CheckDeviceState(hMonitor, trace);
    m_bGone = state == DrawDeviceState::kGone;
    return state;
}

KvResult CDrawCtx_D3d::Recreate()
{
    // A failure is traced and marks the device gone, which DrawEnd reports.
    (void)RunStep("Recreate", "DoCreate", [&] {
        DoDestroy();
        return DoCreate();
    });
    return kOk;
}

KvResult CDrawCtx_D3d::Reset()
{
    // A failure is traced and marks the device gone, which DrawEnd reports.
    (void)RunStep("Reset", "DoReset", [&] { return DoReset(); });
    return kOk;
}

} // namespace vantu
