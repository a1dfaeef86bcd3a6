/*
 * Supplies the Direct3D 11 steps that CDrawCtx_D3d runs in order. DoDrawBegin first brings the
 * back buffer to the window's size, then binds and clears it; PresentDevice shows it and notes in
 * m_bNeedCheck when the window is covered, which CheckDeviceState later settles with a test
 * present.
 */
#include "windows/draw_direct3d/draw_ctx_d3d11.h"

#include "render/common/placement.h"
#include "render/common/window_geometry.h"
#include "windows/draw_direct3d/draw_pic_d3d11.h"

namespace vantu {
namespace {

// Waiting for the vertical blank is what paces a wall that draws continuously.
constexpr UINT kSyncInterval = 1;

} // namespace

VantuSize CDrawCtx_D3d11::BufferSize() const
{
    const VantuSize client = SizeOf(ClientArea(m_hWnd));
    // An empty client area, as in a minimized window, falls back to the area's size.
    return client.width > 0 && client.height > 0 ? client : SizeOf(m_area);
}

bool CDrawCtx_D3d11::CreateDevice(HMONITOR hMonitor)
{
    return m_device.CreateDevice(
        {.hWnd = m_hWnd, .hMonitor = hMonitor, .size = BufferSize(), .bDcc = true, .bScissor = true});
}

DrawDeviceState CDrawCtx_D3d11::CheckDeviceState(HMONITOR hMonitor, const COperationTrace&)
{
    // The device serves any monitor, so the new one is simply adopted; otherwise every DrawEnd
    // would report a monitor change.
    m_hMonitor = hMonitor;
    switch (m_bNeedCheck ? m_device.TestPresent("CheckDeviceState", kSyncInterval) : PresentResult::kShown) {
    case PresentResult::kShown: m_bNeedCheck = false; return DrawDeviceState::kDrawable;
    // The flag stays set, so the next DrawEnd asks for a check again.
    case PresentResult::kOccluded: return DrawDeviceState::kNotDrawable;
    default: return DrawDeviceState::kGone;
    }
}

VantuSize CDrawCtx_D3d11::MaxTextureSize() const
{
    const int32_t lSide = m_device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_0 ? D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION
                                                                                : D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION;
    return {lSide, lSide};
}

KvResult CDrawCtx_D3d11::CreatePicture(const DrawPicDesc& desc, IDrawPicture** ppPicture)
{
    return CDrawPic_D3d11::CreateInstance(desc, *this, ppPicture);
}

bool CDrawCtx_D3d11::DoSetClipping(const RECT& rect)
{
    m_device.Context()->RSSetScissorRects(1, &rect);
    return true;
}

// The host may resize its window before or after it moves the area, or without moving it at all.
bool CDrawCtx_D3d11::DoDrawBegin()
{
    if (m_device.BackBufferSize() != BufferSize() && !DoReset())
        return false;
    m_device.BindBackBuffer();
    m_device.ClearBackBuffer(RGB(0, 0, 0));
    return true;
}

bool CDrawCtx_D3d11::PresentDevice()
{
    const PresentResult result = m_device.PresentDevice(kSyncInterval);
    m_bNeedCheck |= result == PresentResult::kOccluded;
    // Being occluded is a success: false would mark the context gone for good.
    return result == PresentResult::kShown || result == PresentResult::kOccluded;
}

} // namespace vantu
