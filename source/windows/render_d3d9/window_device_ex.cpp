/*
 * Keeps a window's Direct3D 9Ex device fit for drawing, in two halves that meet in one flag.
 * Present notes trouble in m_bCheckDeviceState, and a later PrepareDevice lets Diagnose query the
 * device and choose between going on, skipping the frame, giving up, a reset and a new device.
 * Resets and new devices are made on the window's thread alone.
 */
#include "windows/render_d3d9/window_device_ex.h"

#include "render/common/window_geometry.h"

namespace vantu {

CD3d9WindowDevice::Outcome CD3d9ExWindowDevice::PrepareDevice(HMONITOR hMonitor, VantuSize size, bool bWantsFrame,
                                                              const COperationTrace& trace)
{
    const Need need = Diagnose(hMonitor, size, trace);
    switch (need) {
    case Need::kNothing: return Outcome::kDone;
    case Need::kWait: return Outcome::kSkipped;
    case Need::kGiveUp: return Outcome::kFailed;
    default: break;
    }

    // Another thread may not repair the device. It skips the frame, and if one was wanted it
    // invalidates the window. Nothing is cleared here, so the next call finds the same need.
    if (!IsWindowThread()) {
        if (bWantsFrame && InvalidateIfVisible(m_hWnd))
            trace.Info(", InvalidateRect!");
        return Outcome::kSkipped;
    }

    const bool bRepaired = need == Need::kNewDevice ? trace.Check(RecreateDevice(hMonitor, size, trace), "CreateDevice")
                                                    : trace.Check(ResetDevice(size, trace), "Reset");
    if (!bRepaired)
        return Outcome::kFailed;
    // Reached after a successful repair only, so a failed one leaves a pending check in force.
    m_bCheckDeviceState = false;
    return Outcome::kDone;
}

CD3d9ExWindowDevice::Need CD3d9ExWindowDevice::Diagnose(HMONITOR hMonitor, VantuSize size, const COperationTrace& trace)
{
    // The order matters: the later checks need a device, and a new one is created with the current
    // size, so a lost device in a resized window takes one recreation and no reset.
    if (!m_device)
        return Need::kNewDevice;
    if (HasMonitorChanged(hMonitor)) {
        TraceMonitorChange(hMonitor, trace);
        return Need::kNewDevice;
    }
    if (const Need need = m_bCheckDeviceState ? CheckDeviceState(trace) : Need::kNothing; need != Need::kNothing)
        return need;
    return HasSizeChanged(size, trace) ? Need::kReset : Need::kNothing;
}

CD3d9ExWindowDevice::Need CD3d9ExWindowDevice::CheckDeviceState(const COperationTrace& trace)
{
    switch (const HRESULT hr = m_device.QueryState()) {
    case S_OK: m_bCheckDeviceState = false; return Need::kNothing;
    case D3DERR_DEVICELOST: trace.Info(", CheckDeviceState D3DERR_DEVICELOST."); return Need::kNewDevice;
    case D3DERR_DEVICEHUNG: trace.Warning(", CheckDeviceState D3DERR_DEVICEHUNG."); return Need::kNewDevice;
    case D3DERR_DEVICEREMOVED: trace.Error(", CheckDeviceState D3DERR_DEVICEREMOVED!"); return Need::kGiveUp;
    // The flag stays set while the window is occluded, so the state is queried again for each
    // frame until it reads S_OK.
    case S_PRESENT_OCCLUDED: trace.Info(", CheckDeviceState S_PRESENT_OCCLUDED."); return Need::kWait;
    case S_PRESENT_MODE_CHANGED: trace.Info(", CheckDeviceState S_PRESENT_MODE_CHANGED."); return Need::kReset;
    default:
        if (FAILED(hr)) {
            trace.Error(", CheckDeviceState failed! errorcode = 0x%x", TraceCode(hr));
            return Need::kGiveUp;
        }
        // An unknown success code lets the frame go on but keeps the flag, so the next frame asks
        // again.
        trace.Warning(", CheckDeviceState ??? hr = 0x%x", TraceCode(hr));
        return Need::kNothing;
    }
}

CD3d9WindowDevice::Outcome CD3d9ExWindowDevice::Present()
{
    const COperationTrace trace = m_deviceTrace("Present");
    const CallResult result = m_device.SafePresent();
    switch (result.hr) {
    case D3DERR_DEVICELOST: trace.Warning(", PresentEx D3DERR_DEVICELOST."); break;
    case D3DERR_DEVICEHUNG: trace.Warning(", PresentEx D3DERR_DEVICEHUNG."); break;
    case S_PRESENT_MODE_CHANGED: trace.Info(", PresentEx S_PRESENT_MODE_CHANGED."); break;
    case S_PRESENT_OCCLUDED: trace.Info(", PresentEx S_PRESENT_OCCLUDED."); break;
    case D3DERR_DEVICEREMOVED: trace.Error(", PresentEx D3DERR_DEVICEREMOVED!"); return Outcome::kFailed;
    default: return trace.Check(result, "SafePresentEx", "PresentEx") ? Outcome::kDone : Outcome::kFailed;
    }
    // The four cases that break out of the switch end here; the repair itself is left to
    // PrepareDevice.
    m_bCheckDeviceState = true;
    return RetryIfWindowThread();
}

} // namespace vantu
