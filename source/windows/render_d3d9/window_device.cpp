// The life of the device: creation, reset, loss and a change of monitor.
#include "windows/render_d3d9/window_device.h"

#include "render/common/window_geometry.h"
#include "windows/render_d3d9/capabilities.h"

namespace vantu {

// Keeps a Direct3D 9 device that fits the monitor and the size of the render region.
// PrepareBackBuffer runs before a frame: PrepareDevice makes a new device if there is none or the
// monitor changed, and otherwise RecoverAndResize resets one that was lost or has the wrong size.
// Present records a loss in m_bDeviceLost, on which the next PrepareBackBuffer acts. Init has to
// come first, because it notes the window's thread, and on other threads creation and reset are
// skipped.
bool CD3d9WindowDevice::Init()
{
    m_dwWindowThreadId = GetWindowThreadProcessId(m_hWnd, nullptr);
    return m_device.InitD3D9Object(m_deviceTrace("InitD3D9Object"));
}

void CD3d9WindowDevice::Uninit()
{
    // The device goes before the Direct3D object that made it, and what lives on the device goes
    // before both.
    FreeDeviceObjects();
    m_device.UninitD3D9Object(m_device.IsEx() ? "Vantu::CRenderObject_Direct3D9Ex::UninitD3D9Object"
                                              : "Vantu::CRenderObject_Direct3D9::UninitD3D9Object");
}

CD3d9WindowDevice::Outcome CD3d9WindowDevice::PrepareBackBuffer(const VantuRect& region,
                                                                ComPtr<IDirect3DSurface9>* ppBackBuffer)
{
    // A region that lies on no monitor gives null here, so the frame is skipped and the device is
    // left as it is.
    const HMONITOR hMonitor = MonitorOfArea(m_hWnd, region, MONITOR_DEFAULTTONULL);
    if (!hMonitor)
        return Outcome::kSkipped;

    const COperationTrace trace = m_deviceTrace("PrepareBackBuffer");
    // A caller that passes no ppBackBuffer only wants the device kept up, so a skip on another
    // thread then asks for no repaint.
    const Outcome outcome = PrepareDevice(hMonitor, SizeOf(region), ppBackBuffer != nullptr, trace);
    if (outcome != Outcome::kDone || !ppBackBuffer)
        return outcome;

    const HRESULT hr = m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, ppBackBuffer->Put());
    // The loss is only noted here, and the next call repairs it through RecoverAndResize. On 9Ex
    // the same code goes through the ordinary check and counts as a failure.
    if (hr == D3DERR_DEVICELOST && !m_device.IsEx()) {
        m_bDeviceLost = true;
        trace.Warning(", GetBackBuffer D3DERR_DEVICELOST...");
        return Outcome::kSkipped;
    }
    return trace.Check(hr, "GetBackBuffer") ? Outcome::kDone : Outcome::kFailed;
}

CD3d9WindowDevice::Outcome CD3d9WindowDevice::PrepareDevice(HMONITOR hMonitor, VantuSize size, bool bWantsFrame,
                                                            const COperationTrace& trace)
{
    // HasMonitorChanged is also false while there is no device, so the device is tested first;
    // otherwise the first call would try to recover a device that does not exist.
    if (m_device && !HasMonitorChanged(hMonitor))
        return RecoverAndResize(size, bWantsFrame, trace);

    if (!IsWindowThread()) {
        // The repaint brings the window's thread here to do the work. It is asked for only when a
        // device already exists, not for the very first one.
        if (m_device && bWantsFrame && InvalidateIfVisible(m_hWnd))
            trace.Info(", monitor change, InvalidateRect!");
        return Outcome::kSkipped;
    }

    if (m_device)
        TraceMonitorChange(hMonitor, trace);
    const HRESULT hr = RecreateDevice(hMonitor, size, trace);
    // RecreateDevice has freed everything by now, so the next call finds no device and tries the
    // creation again.
    if (hr == D3DERR_DEVICELOST)
        return Outcome::kSkipped;
    return trace.Check(hr, "CreateDevice") ? Outcome::kDone : Outcome::kFailed;
}

CD3d9WindowDevice::Outcome CD3d9WindowDevice::RecoverAndResize(VantuSize size, bool bWantsFrame,
                                                               const COperationTrace& trace)
{
    const bool bSizeChanged = HasSizeChanged(size, trace);
    if (!m_bDeviceLost && !bSizeChanged)
        return Outcome::kDone;

    if (!IsWindowThread()) {
        // Without desktop composition the system repaints by itself when the device comes back.
        if (m_bDeviceLost && bWantsFrame && IsCompositionEnabled() && InvalidateIfVisible(m_hWnd))
            trace.Info(", InvalidateRect!");
        return Outcome::kSkipped;
    }

    // The device is asked for its state only after a loss. A mere change of size goes straight to
    // the reset at the end.
    const HRESULT hr = m_bDeviceLost ? m_device.QueryState() : S_OK;
    // While the device is still lost it cannot be reset, so the frame is skipped and m_bDeviceLost
    // stays set for the next call to ask again.
    if (hr == D3DERR_DEVICELOST) {
        trace.Warning(", TestCooperativeLevel device lost!");
        return Outcome::kSkipped;
    }
    if (hr == D3DERR_DEVICENOTRESET) {
        trace.Info(", TestCooperativeLevel device not reset!");
        // The reset takes the current size, so a change of size during the loss is settled by the
        // same call.
        return ResetPlainDevice(size, trace);
    }
    if (!trace.Check(hr, "TestCooperativeLevel"))
        return Outcome::kFailed;
    return bSizeChanged ? ResetPlainDevice(size, trace) : Outcome::kDone;
}

CD3d9WindowDevice::Outcome CD3d9WindowDevice::ResetPlainDevice(VantuSize size, const COperationTrace& trace)
{
    // Direct3D 9 refuses to reset a plain device while resources in the default pool exist, so the
    // frame buffers go first. Pictures and cursor stay.
    m_objects.FreeFrameBuffers();
    const HRESULT hr = ResetDevice(size, trace);
    // A successful reset clears the loss, and another D3DERR_DEVICELOST keeps it so that the next
    // call starts over with the state query.
    m_bDeviceLost = hr == D3DERR_DEVICELOST;
    if (m_bDeviceLost) {
        trace.Warning(", Reset D3DERR_DEVICELOST...");
        return Outcome::kSkipped;
    }
    return trace.Check(hr, "Reset") ? Outcome::kDone : Outcome::kFailed;
}

// Windows XP has no desktop window manager.
bool CD3d9WindowDevice::IsCompositionEnabled()
{
    // The function is looked up on first use and kept. While it is not found, each call tries
    // again.
    if (!m_pfnDwmIsCompositionEnabled && m_dwmapi.LoadByName("dwmapi.dll"))
        // Without it composition counts as off.
        (void)m_dwmapi.Resolve("DwmIsCompositionEnabled", m_pfnDwmIsCompositionEnabled);
    BOOL bEnabled = FALSE;
    return m_pfnDwmIsCompositionEnabled && SUCCEEDED(m_pfnDwmIsCompositionEnabled(&bEnabled)) && bEnabled;
}

CD3d9WindowDevice::Outcome CD3d9WindowDevice::Present()
{
    const COperationTrace trace = m_trace("Present");
    const CallResult result = m_device.SafePresent();
    // Assigned on each present and not only set on a loss, so a present that succeeds also clears
    // an older loss.
    m_bDeviceLost = result.hr == D3DERR_DEVICELOST;
    if (m_bDeviceLost) {
        trace.Warning(", Present D3DERR_DEVICELOST.");
        // On the window's thread this gives kSkipped, so the caller can prepare and draw once
        // more. Elsewhere it gives kDone, and the repair waits for a later PrepareBackBuffer.
        return RetryIfWindowThread();
    }
    if (result.hr == D3DERR_DRIVERINTERNALERROR) {
        trace.Error(", Present D3DERR_DRIVERINTERNALERROR.");
        return Outcome::kFailed;
    }
    return trace.Check(result, "SafePresent", "Present") ? Outcome::kDone : Outcome::kFailed;
}

void CD3d9WindowDevice::TraceMonitorChange(HMONITOR hMonitor, const COperationTrace& trace) const
{
    trace.Info(", monitor change! 0x%x -> 0x%x.", TraceAddress(m_hMonitor), TraceAddress(hMonitor));
}

bool CD3d9WindowDevice::HasSizeChanged(VantuSize size, const COperationTrace& trace) const
{
    const VantuSize old = m_device.BackBufferSize();
    if (old == size)
        return false;
    trace.Info(", window size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
    return true;
}

HRESULT CD3d9WindowDevice::RecreateDevice(HMONITOR hMonitor, VantuSize size, const COperationTrace& trace)
{
    // The old device goes before the new one is made, which also resets the monitor and the loss
    // flag.
    FreeDeviceObjects();
    trace.Info(", CreateDevice begin. hmonWnd = 0x%x,(%d,%d)", TraceAddress(hMonitor), size.width, size.height);
    const HRESULT hr = CreateDevice(hMonitor, size);
    trace.Info(", CreateDevice end.");
    // CreateDevice can fail after the device exists, when the inspection turns it down. Freeing it
    // here keeps a rejected device from being taken for a usable one by the next PrepareDevice.
    if (FAILED(hr))
        FreeDeviceObjects();
    return hr;
}

HRESULT CD3d9WindowDevice::ResetDevice(VantuSize size, const COperationTrace& trace)
{
    trace.Info(", Reset end.begin. hmonWnd = 0x%x,(%d,%d)", TraceAddress(m_hMonitor), size.width, size.height);
    const HRESULT hr = Reset(size);
    trace.Info(", Reset end.");
    return hr;
}

HRESULT CD3d9WindowDevice::CreateDevice(HMONITOR hMonitor, VantuSize size)
{
    const COperationTrace trace = m_deviceTrace("CreateDevice");
    const UINT uAdapter = m_device.FindAdapter(hMonitor);
    if (!trace.SubStep(m_device.CheckAdapter(m_trace, uAdapter), "CheckAdapter"))
        return E_FAIL;
    D3DFORMAT format{};
    if (const HRESULT hr = ReadDisplayFormat(uAdapter, format, trace); FAILED(hr))
        return hr;

    const bool bEx = m_device.IsEx();
    // The immediate interval makes presenting not wait for the vertical retrace.
    const CallResult result =
        m_device.SafeCreateDevice({m_hWnd, uAdapter, size, format, D3DPRESENT_INTERVAL_IMMEDIATE});
    // Only the plain kind treats a loss here as passing: it is a warning, and PrepareDevice turns
    // it into a skipped frame.
    if (result.hr == D3DERR_DEVICELOST && !bEx) {
        trace.Warning(", CreateDevice D3DERR_DEVICELOST!");
        return result.hr;
    }
    if (!trace.Check(result, bEx ? "SafeCreateDeviceEx" : "SafeCreateDevice",
                     bEx ? "SafeCreateDeviceEx" : "CreateDevice"))
        return result.hr;

    // Set only once the device exists, so that HasMonitorChanged compares against the monitor the
    // device was really made for.
    m_hMonitor = hMonitor;
    return InspectNewDevice(trace);
}

HRESULT CD3d9WindowDevice::InspectNewDevice(const COperationTrace& trace)
{
    if (const HRESULT hr = m_device.ReadCaps(); !trace.Check(hr, "GetDeviceCaps"))
        return hr;
    if (!trace.SubStep(TestCapabilities(m_device, m_trace), "TestCapabilities"))
        return E_FAIL;
    if (const HRESULT hr = CheckFormat(m_device, m_options.bKeepRaw2, m_trace); !trace.Check(hr, "CheckFormat"))
        return hr;

    // Failing to prepare the shaders is no error: the device stays and draws on the fixed path,
    // for which the FourCC formats are then looked up.
    m_pipeline.bProgrammable = PrepareProgrammable(m_device, m_options, m_pipeline.shaders, m_trace);
    if (!m_pipeline.bProgrammable)
        PeekSupportedFourCC(m_device, m_trace);
    return S_OK;
}

HRESULT CD3d9WindowDevice::Reset(VantuSize size)
{
    const COperationTrace trace = m_deviceTrace("Reset");
    D3DFORMAT format{};
    // The display format is read again because the display mode may have changed since the device
    // was made. The adapter comes from m_hMonitor, as a move to another monitor leads to a new
    // device and not to a reset.
    if (const HRESULT hr = ReadDisplayFormat(m_device.FindAdapter(m_hMonitor), format, trace); FAILED(hr))
        return hr;

    const bool bEx = m_device.IsEx();
    // Compared before the reset, after which the device may already report the new format.
    const bool bFormatChanged = format != m_device.BackBufferFormat();
    const CallResult result = m_device.SafeReset(size, format);
    // With an unchanged format the earlier checks still hold and are not repeated. The choice
    // between programmable and fixed path is kept in either case.
    if (!trace.Check(result, bEx ? "SafeResetEx" : "SafeReset", bEx ? "SafeResetEx" : "ResetEx") || !bFormatChanged)
        return result.hr;

    const HRESULT hr = CheckFormat(m_device, m_options.bKeepRaw2, m_trace);
    if (trace.Check(hr, "CheckFormat") && !m_pipeline.bProgrammable)
        PeekSupportedFourCC(m_device, m_trace);
    return hr;
}

HRESULT CD3d9WindowDevice::ReadDisplayFormat(UINT uAdapter, D3DFORMAT& format, const COperationTrace& trace) const
{
    const HRESULT hr = m_device.GetDisplayFormat(uAdapter, format);
    (void)trace.Check(hr, m_device.IsEx() ? "GetAdapterDisplayModeEx" : "GetAdapterDisplayMode"); // Traced; hr tells.
    return hr;
}

// Returns to the state without a device, from which PrepareDevice creates a new one. It also runs
// before the first creation and twice around a failed one, so each call in it has to cope with
// nothing to free.
void CD3d9WindowDevice::FreeDeviceObjects()
{
    // Textures, surfaces and shaders belong to the device and are released while it still exists.
    m_objects.FreeAllObjects();
    m_pipeline.shaders.Free("Vantu::CRenderObject_Direct3D9::FreeProgrammable");
    m_device.DestroyDevice(m_device.IsEx() ? "Vantu::CRenderObject_Direct3D9Ex::UnInitD3D9Device"
                                           : "Vantu::CRenderObject_Direct3D9::UnInitD3D9Device");
    m_pipeline.bProgrammable = false;
    m_bDeviceLost = false;
    m_hMonitor = nullptr;
}

} // namespace vantu
