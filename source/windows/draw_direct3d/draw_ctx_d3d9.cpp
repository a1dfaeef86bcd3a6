/*
 * Supplies the Direct3D 9 steps that CDrawCtx_D3d runs, for plain and 9Ex devices. CreateDevice
 * finds the monitor's adapter, creates the device and reads its caps before it makes the shaders;
 * each frame then goes from DoDrawBegin through the clips to PresentDevice. A present that shows
 * trouble which can be mended still succeeds but sets m_bNeedCheck, and CheckDeviceState later
 * turns the device's answer into wait, reset, recreate or gone. The two kinds of device differ
 * mainly in how OnPresented and OnStateAnswer read the result codes.
 */
#include "windows/draw_direct3d/draw_ctx_d3d9.h"

#include "render/common/placement.h"
#include "render/common/window_geometry.h"
#include "windows/draw_direct3d/draw_pic_d3d9.h"

#include <algorithm>

namespace vantu {
namespace {

using enum DrawDeviceState;

// Needed on every device; CreateShaders adds the kD3d9DccShaders only where pixel shader model 3
// exists.
constexpr D3d9Shader kModel2Shaders[] = {D3d9Shader::kCopy,      D3d9Shader::kRGB,       D3d9Shader::kYUV420,
                                         D3d9Shader::kYUY2Split, D3d9Shader::kUYVYSplit, D3d9Shader::kNV12};

constexpr std::pair<D3DFORMAT, const char*> kFormatChecks[] = {
    {D3DFMT_A8R8G8B8, "CheckDeviceFormat(D3DFMT_A8R8G8B8)"},
    {D3DFMT_X8R8G8B8, "CheckDeviceFormat(D3DFMT_X8R8G8B8)"},
    {D3DFMT_L8, "CheckDeviceFormat(D3DFMT_L8)"},
    {D3DFMT_A8L8, "CheckDeviceFormat(D3DFMT_A8L8)"},
};

// Undocumented. Like E_FAIL, drivers give it for a present that is worth repeating.
constexpr auto kTransientPresentError = HRESULT(0x88760872);

// The names of a guarded call in the traces.
struct CallNames
{
    const char* szGuard;
    const char* szCall;
};

// Plain, and 9Ex.
constexpr CallNames kCreateNames[] = {{"SafeCreateDevice", "CreateDevice"}, {"SafeCreateDeviceEx", "CreateDeviceEx"}};
// Both tables are indexed by IsEx(), so the plain names must stay first.
constexpr CallNames kResetNames[] = {{"SafeReset", "Reset"}, {"SafeResetEx", "ResetEx"}};

} // namespace

bool CDrawCtx_D3d9::Init(HWND hWnd, const VantuRect& area)
{
    // The Direct3D object must exist before Attach, which goes straight on to CreateDevice and its
    // search for an adapter.
    return m_device.InitD3D9Object(m_trace("Init")) && Attach(hWnd, area);
}

bool CDrawCtx_D3d9::CreateDevice(HMONITOR hMonitor)
{
    const COperationTrace trace = m_trace("CreateDevice");
    trace.Info(", beging (0x%x)(%u,%u)", TraceAddress(hMonitor), m_area.width, m_area.height);
    const UINT uAdapter = m_device.FindAdapter(hMonitor);
    if (!trace.SubStep(m_device.CheckAdapter(m_family, uAdapter), "CheckAdapter"))
        return false;

    const CallNames& names = kCreateNames[m_device.IsEx()];
    // The back buffer has the size of the area, not of the window, so a resized area needs a
    // reset. For a windowed device, D3DFMT_UNKNOWN means the current display format.
    const D3d9DeviceSetup setup{m_hWnd, uAdapter, SizeOf(m_area), D3DFMT_UNKNOWN, D3DPRESENT_INTERVAL_DEFAULT};
    if (!trace.Check(m_device.SafeCreateDevice(setup), names.szGuard, names.szCall))
        return false;
    trace.Info(", create device m_d3dpp.BackBufferFormat = %u", m_device.BackBufferFormat());
    // MaxTextureSize and CreatePicture decide by these caps, so a device without them is not
    // usable.
    if (!trace.Check(m_device.ReadCaps(), "GetDeviceCaps"))
        return false;

    CheckFormat();
    if (!trace.SubStep(CreateShaders(), "CreateShaders"))
        return false;
    trace.Info(", end (0x%x)(%u,%u)", TraceAddress(hMonitor), m_area.width, m_area.height);
    return true;
}

// Only for the trace: a missing format matters once a picture needs it.
void CDrawCtx_D3d9::CheckFormat() const
{
    for (const auto& [format, szCall] : kFormatChecks) {
        // Stops at the first format that is missing, and the caller carries on regardless.
        if (!m_family("CheckFormat").Check(m_device.CheckTextureFormat(0, format), szCall))
            return;
    }
}

bool CDrawCtx_D3d9::CreateShaders()
{
    const COperationTrace trace = m_family("CreateShaders");
    if (!m_device.HasPixelShaderModel(2)) {
        trace.Warning(", unsupport ps 2.0.");
        return false;
    }

    const auto create = [&](D3d9Shader shader) {
        return trace.Check(m_shaders.SafeCreatePixelShader(m_device, shader), "SafeCreatePixelShader",
                           "CreatePixelShader");
    };
    // all_of stops at the first shader that fails. Lacking model 3 is accepted, but on a device
    // that has it a failing shader makes the whole creation fail.
    return std::ranges::all_of(kModel2Shaders, create) &&
           (!m_device.HasPixelShaderModel(3) || std::ranges::all_of(kD3d9DccShaders, create));
}

bool CDrawCtx_D3d9::ResetDevice()
{
    const COperationTrace trace = m_trace("ResetDevice");
    trace.Info(", beging (%u,%u)", m_area.width, m_area.height);
    const CallResult result = m_device.SafeReset(SizeOf(m_area), D3DFMT_UNKNOWN);
    // A plain device that is lost cannot be reset yet. This counts as success so that the context
    // is not marked gone. DoReset cleared the flag just before this call, so setting it here
    // lasts, and DrawEnd will ask for a check. On 9Ex the same code is an ordinary failure.
    if (result.hr == D3DERR_DEVICELOST && !m_device.IsEx()) {
        // Completed later, when the device's state asks for a reset.
        m_bNeedCheck = true;
        trace.Warning(", Reset D3DERR_DEVICELOST...");
        return true;
    }

    const CallNames& names = kResetNames[m_device.IsEx()];
    if (!trace.Check(result, names.szGuard, names.szCall))
        return false;
    trace.Info(", end (%u,%u)", m_area.width, m_area.height);
    return true;
}

void CDrawCtx_D3d9::DoDestroy()
{
    // The shaders belong to the device, so they are released before it.
    m_shaders.Free("Vantu::CDrawCtx_D3d9::DestroyShaders");
    m_device.DestroyDevice("Vantu::CDrawCtx_D3d9::DoDestroy");
}

DrawDeviceState CDrawCtx_D3d9::CheckDeviceState(HMONITOR hMonitor, const COperationTrace& trace)
{
    // A device is tied to the adapter it was created on. m_hMonitor is left alone here, since
    // DoCreate sets it when the device is recreated.
    if (hMonitor != m_hMonitor) {
        TraceMonitorChange(trace, kTraceInfo, hMonitor);
        return kNeedsRecreate;
    }
    // Without a pending check the device is not asked at all and counts as drawable.
    return m_bNeedCheck ? OnStateAnswer(m_device.QueryState(), trace) : kDrawable;
}

VantuSize CDrawCtx_D3d9::MaxTextureSize() const
{
    return {int32_t(m_device.Caps().MaxTextureWidth), int32_t(m_device.Caps().MaxTextureHeight)};
}

// Packed 4:2:2 pairs a texture with one half as wide and as high, which a device that makes only square ones refuses.
// Trying would cost the device, and its successor, for ever.
KvResult CDrawCtx_D3d9::CreatePicture(const DrawPicDesc& desc, IDrawPicture** ppPicture)
{
    const bool bPacked = desc.format == DrawPicFormat::kYUY2 || desc.format == DrawPicFormat::kUYVY;
    if (bPacked && (m_device.Caps().TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)) {
        m_family("CreateDrawPicture").Error(", square textures only! fmt = %d", int(desc.format));
        // Refusing returns before anything is created, so only this picture fails and the context
        // stays usable.
        return kFailed;
    }
    return CDrawPic_D3d9::CreateInstance(desc, *this, ppPicture);
}

bool CDrawCtx_D3d9::DoFillColor(const RECT& rect, const VantuColor& color)
{
    const COperationTrace trace = m_family("DoFillColor");
    ComPtr<IDirect3DSurface9> pTarget;
    // InBackBuffer gives an empty rectangle when nothing lies inside the area, and that counts as
    // done. ColorFill takes no notice of the viewport, so the rectangle must already be cut to the
    // area.
    return IsRectEmpty(&rect) ||
           (trace.Check(m_device->GetRenderTarget(0, pTarget.Put()), "GetRenderTarget") &&
            trace.Check(m_device->ColorFill(pTarget.Get(), &rect, D3DCOLOR_XRGB(color.red, color.green, color.blue)),
                        "ColorFill"));
}

bool CDrawCtx_D3d9::DoSetClipping(const RECT& rect)
{
    // The viewport does the clipping, and it wants a size where RECT has edges: {10, 20, 110, 70}
    // becomes x 10, y 20, width 100, height 50.
    const VantuRect clip = RECT_2_VantuRect(rect);
    const D3DVIEWPORT9 viewport{DWORD(clip.x), DWORD(clip.y), DWORD(clip.width), DWORD(clip.height), 0.0f, 1.0f};
    return m_family("DoSetClipping").Check(m_device->SetViewport(&viewport), "SetViewport");
}

// Clear keeps to the viewport, which is still the last pass's last clip.
bool CDrawCtx_D3d9::DoDrawBegin()
{
    const COperationTrace trace = m_family("DoDrawBegin");
    // Opens the viewport to the whole back buffer, so that the clear leaves nothing of the
    // previous frame. The base class sets the area's clip only after this succeeds.
    return DoSetClipping(VantuRect_2_RECT(RectOf(SizeOf(m_area)))) &&
           trace.Check(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0), "Clear") &&
           trace.Check(m_device->BeginScene(), "BeginScene");
}

bool CDrawCtx_D3d9::PresentDevice()
{
    // The scene must be closed before the present, and BeginScene in DoDrawBegin must have opened
    // it.
    if (!m_family("DoDrawEnd").Check(m_device->EndScene(), "EndScene"))
        return false;

    const COperationTrace trace = m_trace("PresentDevice");
    // The back buffer covers only the area, so this rectangle puts it at the area's place in the
    // window.
    const RECT destination = VantuRect_2_RECT(m_area);
    const CallResult result = m_device.SafePresent(&destination);
    if (!trace.CheckNoFault(result, m_device.IsEx() ? "SafePresentEx" : "SafePresent"))
        return false;
    // These two codes are let through as a success without setting m_bNeedCheck: the frame may be
    // missing, and the next one simply presents again. Other codes go to OnPresented, which
    // differs for 9Ex.
    if (result.hr != E_FAIL && result.hr != kTransientPresentError)
        return OnPresented(result.hr, trace);
    trace.Warning(result.hr == E_FAIL ? ", Present E_FAIL." : ", Present 0x88760872.");
    return true;
}

bool CDrawCtx_D3d9::OnPresented(HRESULT hr, const COperationTrace& trace)
{
    // A result of false reaches DrawEnd and marks the context gone, so it is kept for failures
    // other than a lost device.
    if (hr != D3DERR_DEVICELOST)
        return SUCCEEDED(hr) || trace.Error(", Present failed! errorcode = 0x%x.", TraceCode(hr));
    trace.Warning(", Present D3DERR_DEVICELOST.");
    m_bNeedCheck = true;
    return true;
}

DrawDeviceState CDrawCtx_D3d9::OnStateAnswer(HRESULT hr, const COperationTrace& trace)
{
    switch (hr) {
    // Lost means wait, since a reset would fail for now; not reset means that the time for it has
    // come. Neither clears m_bNeedCheck, so checks go on until the device answers OK or DoReset
    // clears the flag.
    case D3DERR_DEVICELOST: trace.Info(", TestCooperativeLevel device lost!"); return kNotDrawable;
    case D3DERR_DEVICENOTRESET: trace.Info(", TestCooperativeLevel device not reset!"); return kNeedsReset;
    default:
        if (FAILED(hr))
            return kGone;
        trace.Info(", TestCooperativeLevel OK");
        m_bNeedCheck = false;
        return kDrawable;
    }
}

bool CDrawCtx_D3d9Ex::OnPresented(HRESULT hr, const COperationTrace& trace)
{
    // The S_PRESENT codes are successes as HRESULTs, so they are picked out by name before
    // SUCCEEDED could pass them as a normal present. Cases that break ask for a check and keep the
    // context; a removed device makes it gone.
    switch (hr) {
    case S_PRESENT_MODE_CHANGED: trace.Info(", PresentEx S_PRESENT_MODE_CHANGED."); break;
    case S_PRESENT_OCCLUDED: trace.Info(", PresentEx S_PRESENT_OCCLUDED."); break;
    case D3DERR_DEVICELOST: trace.Warning(", PresentEx D3DERR_DEVICELOST."); break;
    case D3DERR_DEVICEHUNG: trace.Warning(", PresentEx D3DERR_DEVICEHUNG."); break;
    case D3DERR_DEVICEREMOVED: return trace.Error(", PresentEx D3DERR_DEVICEREMOVED!");
    default: return SUCCEEDED(hr) || trace.Error(", PresentEx failed! errorcode = 0x%x.", TraceCode(hr));
    }
    m_bNeedCheck = true;
    return true;
}

DrawDeviceState CDrawCtx_D3d9Ex::OnStateAnswer(HRESULT hr, const COperationTrace& trace)
{
    switch (hr) {
    case S_OK: m_bNeedCheck = false; return kDrawable;
    case S_PRESENT_OCCLUDED: trace.Info(", CheckDeviceState S_PRESENT_OCCLUDED."); return kNotDrawable;
    case S_PRESENT_MODE_CHANGED: trace.Info(", CheckDeviceState S_PRESENT_MODE_CHANGED."); return kNeedsReset;
    // Unlike a plain device, which waits and is then reset, a lost or hung 9Ex device is created
    // anew. DoCreate clears m_bNeedCheck on the way.
    case D3DERR_DEVICELOST: trace.Info(", CheckDeviceState D3DERR_DEVICELOST."); return kNeedsRecreate;
    case D3DERR_DEVICEHUNG: trace.Warning(", CheckDeviceState D3DERR_DEVICEHUNG."); return kNeedsRecreate;
    case D3DERR_DEVICEREMOVED: trace.Error(", CheckDeviceState D3DERR_DEVICEREMOVED!"); return kGone;
    default: break;
    }

    if (FAILED(hr)) {
        trace.Error(", CheckDeviceState failed! errorcode = 0x%x", TraceCode(hr));
        return kGone;
    }
    trace.Warning(", CheckDeviceState ??? hr = 0x%x", TraceCode(hr));
    // A success code without a case of its own lets drawing go on but leaves m_bNeedCheck set, so
    // the state is asked for again after the next frame.
    return kDrawable;
}

} // namespace vantu
