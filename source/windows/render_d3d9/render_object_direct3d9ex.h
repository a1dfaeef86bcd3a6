#pragma once

#include "windows/render_d3d9/render_object_direct3d9.h"

namespace vantu {

// Draws exactly like its base, but watches the device the 9Ex way: a lost or hung device is made anew, an occluded
// window skips frames, and a reset keeps every texture.
class CRenderObject_Direct3D9Ex final : public CRenderObject_Direct3D9
{
public:
    CRenderObject_Direct3D9Ex(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options)
        : CRenderObject_Direct3D9(hWnd, pCscHelper, options, D3d9Kind::kEx, "CRenderObject_Direct3D9Ex")
    {}

private:
    enum class Need
    {
        kNothing,
        kReset,
        kNewDevice,
        kWait,
        kGiveUp,
    };

    Outcome PrepareDevice(HMONITOR hMonitor, bool bWantsFrame, const COperationTrace& trace) override;
    Outcome Present() override;

    Need Diagnose(HMONITOR hMonitor, const COperationTrace& trace);
    Need CheckDeviceState(const COperationTrace& trace);

    bool m_bCheckDeviceState = false; // The last present reported something other than success.
};

} // namespace vantu
