#pragma once

#include "windows/render_d3d9/window_device.h"

namespace vantu {

// Watches the device the 9Ex way: a lost or hung device is made anew, an occluded window skips frames, and a reset
// keeps every texture.
class CD3d9ExWindowDevice final : public CD3d9WindowDevice
{
public:
    CD3d9ExWindowDevice(HWND hWnd, const RenderObjectOptions& options, ID3d9DeviceObjects& objects, const void* pOwner)
        : CD3d9WindowDevice(D3d9Kind::kEx, hWnd, options, objects, pOwner, "CRenderObject_Direct3D9Ex")
    {}

    Outcome Present() override;

private:
    enum class Need
    {
        kNothing,
        kReset,
        kNewDevice,
        kWait,
        kGiveUp,
    };

    Outcome PrepareDevice(HMONITOR hMonitor, VantuSize size, bool bWantsFrame, const COperationTrace& trace) override;

    Need Diagnose(HMONITOR hMonitor, VantuSize size, const COperationTrace& trace);
    Need CheckDeviceState(const COperationTrace& trace);

    bool m_bCheckDeviceState = false; // The last present reported something other than success.
};

} // namespace vantu
