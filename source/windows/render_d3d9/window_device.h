#pragma once

#include "core/os/library.h"
#include "render/object/render_object.h"
#include "windows/direct3d/d3d9_shaders.h"

namespace vantu {

// What the device can draw with: decided with each new device, kept across resets.
struct D3d9Pipeline
{
    bool bProgrammable = false; // Pixel shaders, and the frame in textures; else the fixed-function pipeline.
    CD3d9Shaders shaders;       // All null on the fixed path.
};

// What the render object has made on the device. The device has it freed before a reset or before the device goes.
class ID3d9DeviceObjects
{
public:
    // What lives in the default pool: the frame buffers.
    virtual void FreeFrameBuffers() = 0;
    // Also the textures of the pictures and the cursor, whose descriptions stay.
    virtual void FreeAllObjects() = 0;

protected:
    ~ID3d9DeviceObjects() = default;
};

// The device of a Direct3D 9 render object, for the monitor that shows its render region and with a back buffer of the
// region's size. Any thread may ask for it, but it is made, reset and destroyed on the window's thread only: other
// threads skip the frame meanwhile and, where that helps, ask the window to paint. Traces are the render object's.
class CD3d9WindowDevice
{
public:
    enum class Outcome
    {
        kDone,
        kSkipped, // Nothing can be drawn now. From Present: worth a second try.
        kFailed,
    };

    // pOwner names the render object in traces, and szDeviceClass its class in those of the operations that differ
    // by kind.
    CD3d9WindowDevice(D3d9Kind kind, HWND hWnd, const RenderObjectOptions& options, ID3d9DeviceObjects& objects,
                      const void* pOwner, const char* szDeviceClass)
        : m_trace{pOwner, "CRenderObject_Direct3D9"}, m_deviceTrace{pOwner, szDeviceClass}, m_device(kind),
          m_hWnd(hWnd), m_options(options), m_objects(objects)
    {}
    virtual ~CD3d9WindowDevice() = default;
    CD3d9WindowDevice(const CD3d9WindowDevice&) = delete;
    CD3d9WindowDevice& operator=(const CD3d9WindowDevice&) = delete;

    // Makes no device yet.
    [[nodiscard]] bool Init();
    // Frees the device with everything on it, and the Direct3D object.
    void Uninit();

    // For a frame drawn into `region` of the client area: hands out the back buffer when ppBackBuffer is given.
    Outcome PrepareBackBuffer(const VantuRect& region, ComPtr<IDirect3DSurface9>* ppBackBuffer);
    virtual Outcome Present();

    const CD3d9Device& Device() const { return m_device; }
    const D3d9Pipeline& Pipeline() const { return m_pipeline; }
    // The render object as the operations that differ by kind name it.
    const TraceOwner& DeviceTrace() const { return m_deviceTrace; }

protected:
    // Sees to a device for the monitor with a back buffer of that size. bWantsFrame says that the caller is about to
    // draw, so that a skipped frame is worth a repaint.
    virtual Outcome PrepareDevice(HMONITOR hMonitor, VantuSize size, bool bWantsFrame, const COperationTrace& trace);

    bool IsWindowThread() const { return GetCurrentThreadId() == m_dwWindowThreadId; }
    // A device that was lost while presenting can be repaired, and the frame drawn again, on the window's thread only.
    Outcome RetryIfWindowThread() const { return IsWindowThread() ? Outcome::kSkipped : Outcome::kDone; }
    bool HasMonitorChanged(HMONITOR hMonitor) const { return m_device && hMonitor != m_hMonitor; }
    void TraceMonitorChange(HMONITOR hMonitor, const COperationTrace& trace) const;
    // Traces a change.
    bool HasSizeChanged(VantuSize size, const COperationTrace& trace) const;
    // Both trace their beginning and end. After a failed creation there is no device.
    HRESULT RecreateDevice(HMONITOR hMonitor, VantuSize size, const COperationTrace& trace);
    HRESULT ResetDevice(VantuSize size, const COperationTrace& trace);

    const TraceOwner m_trace;       // For what both kinds do alike.
    const TraceOwner m_deviceTrace; // For the operations that 9Ex does in its own way.
    CD3d9Device m_device;
    const HWND m_hWnd;

private:
    Outcome RecoverAndResize(VantuSize size, bool bWantsFrame, const COperationTrace& trace);
    Outcome ResetPlainDevice(VantuSize size, const COperationTrace& trace);
    bool IsCompositionEnabled();
    HRESULT CreateDevice(HMONITOR hMonitor, VantuSize size);
    HRESULT InspectNewDevice(const COperationTrace& trace);
    HRESULT Reset(VantuSize size);
    HRESULT ReadDisplayFormat(UINT uAdapter, D3DFORMAT& format, const COperationTrace& trace) const;
    void FreeDeviceObjects();

    const RenderObjectOptions m_options;
    ID3d9DeviceObjects& m_objects;
    DWORD m_dwWindowThreadId = 0;
    CLibrary m_dwmapi;
    HRESULT(WINAPI* m_pfnDwmIsCompositionEnabled)(BOOL*) = nullptr;

    HMONITOR m_hMonitor = nullptr;
    bool m_bDeviceLost = false;
    D3d9Pipeline m_pipeline;
};

} // namespace vantu
