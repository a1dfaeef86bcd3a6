// The steps of a frame, and the life of the device.
#include "windows/render_d3d11/render_object_direct3d11.h"

#include "render/common/window_geometry.h"

namespace vantu {
namespace {

constexpr UINT kWithoutWaiting = 0; // The sync interval.

} // namespace

bool CRenderObject_Direct3D11::Init()
{
    // PrepareDevice compares the calling thread with this one before it makes or resizes the
    // device.
    m_dwWindowThreadId = GetWindowThreadProcessId(m_hWnd, nullptr);
    return m_device.Init();
}

bool CRenderObject_Direct3D11::Render(const RawDesc& raw, std::span<const VantuRect> dirty,
                                      const VantuSize* pCursorSpace)
{
    const COperationTrace trace = m_trace("Render");
    // The dirty areas are noted before the device is tested, so a skipped frame does not lose them
    // for the next upload.
    AddDirtyRects(raw, dirty);
    m_shaderMonitor.StartRender();
    // A skipped frame counts as success; only kFailed makes the result false.
    if (const Readiness readiness = PrepareDevice(); readiness != Readiness::kReady)
        return trace.Step(readiness == Readiness::kSkip, "PrepareDevice");

    // The order matters: PrepareRawVertex needs the size and placement that PrepareRawBuffer
    // settles, and FillRawBuffer needs its planes.
    if (!trace.Step(PreparePictures(), "PreparePictures") ||
        !trace.Step(PrepareCursor(raw, pCursorSpace), "PrepareCursor") || !PrepareRawBuffer(raw) ||
        !trace.Step(PrepareRawVertex(raw), "PrepareRawVertex") || !trace.Step(FillRawBuffer(raw), "FillRawBuffer"))
        return false;

    Blend(&raw, pCursorSpace);
    if (!trace.Step(PresentDevice(), "Present"))
        return false;
    m_shaderMonitor.FinishRender();
    return true;
}

bool CRenderObject_Direct3D11::RenderBkgnd()
{
    const COperationTrace trace = m_trace("RenderBkgnd");
    if (const Readiness readiness = PrepareDevice(); readiness != Readiness::kReady)
        return trace.Step(readiness == Readiness::kSkip, "PrepareDevice");
    if (!trace.Step(PreparePictures(), "PreparePictures"))
        return false;

    // Without a frame only the background and the pictures are drawn.
    Blend(nullptr, nullptr);
    return trace.Step(PresentDevice(), "PresentDevice");
}

void CRenderObject_Direct3D11::ClearRaw()
{
    FreeRawBuffer();
    CRenderObjectBaseImp::ClearRaw();
}

bool CRenderObject_Direct3D11::UpdateRenderRegion(const VantuRect& region)
{
    (void)CRenderObjectBaseImp::UpdateRenderRegion(region); // the base only keeps the region
    // A changed size is applied at once on the window's thread; elsewhere the window is asked to
    // paint, and the skip is no failure.
    return m_trace("UpdateRenderRegion").Step(PrepareDevice() != Readiness::kFailed, "PrepareDevice");
}

CRenderObject_Direct3D11::Readiness CRenderObject_Direct3D11::PrepareDevice()
{
    const HMONITOR hMonitor =
        HasRenderRegion() ? MonitorOfArea(m_hWnd, m_renderRegion, MONITOR_DEFAULTTONULL) : nullptr;
    // MONITOR_DEFAULTTONULL gives null for an area that lies on no monitor, where nothing needs
    // drawing.
    if (!hMonitor)
        return Readiness::kSkip;

    const COperationTrace trace = m_trace("PrepareDevice");
    const VantuSize size = SizeOf(m_renderRegion);
    if (m_device) {
        const VantuSize old = m_device.BackBufferSize();
        // A device of the right size is ready on any thread. While the window is occluded, even a
        // pending resize waits.
        if (const Readiness readiness = TestOcclusion(); readiness != Readiness::kReady || old == size)
            return readiness;
        trace.Info(", window size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
    }

    // The paint request brings the work to the window's thread, which can then make or resize the
    // device; this thread gives up its frame.
    if (GetCurrentThreadId() != m_dwWindowThreadId) {
        if (InvalidateIfVisible(m_hWnd))
            trace.Info(", InvalidateRect!");
        return Readiness::kSkip;
    }

    const D3d11DeviceSetup setup{m_hWnd, hMonitor, size, m_options.bDCC, m_options.bCustomBlt, false};
    const bool bReady = m_device ? trace.SubStep(m_device.ResetDevice(size), "ResetDevice")
                                 : trace.SubStep(m_device.CreateDevice(setup), "CreateDevice");
    return bReady ? Readiness::kReady : Readiness::kFailed;
}

CRenderObject_Direct3D11::Readiness CRenderObject_Direct3D11::TestOcclusion()
{
    // The device is asked only after an occluded present. The flag stays set until a test finds
    // the window shown, so until then each call tests again.
    switch (m_bOccluded ? m_device.TestPresent("PrepareDevice", kWithoutWaiting) : PresentResult::kShown) {
    case PresentResult::kShown: m_bOccluded = false; return Readiness::kReady;
    case PresentResult::kOccluded: return Readiness::kSkip;
    default: return Readiness::kFailed;
    }
}

bool CRenderObject_Direct3D11::PresentDevice()
{
    const PresentResult result = m_device.PresentDevice(kWithoutWaiting);
    // Occlusion is no error: the frame is merely unseen, and the flag makes the next PrepareDevice
    // test before anything is drawn.
    m_bOccluded = result == PresentResult::kOccluded;
    return m_bOccluded || result == PresentResult::kShown;
}

} // namespace vantu
