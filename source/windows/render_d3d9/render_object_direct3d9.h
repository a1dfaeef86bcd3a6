#pragma once

#include "core/os/library.h"
#include "render/common/shader_monitor.h"
#include "windows/direct3d/d3d9_dcc.h"
#include "windows/direct3d/d3d9_pass.h"
#include "windows/render_d3d9/frame_surface.h"
#include "windows/render_d3d9/frame_textures.h"
#include "windows/render_d3d9/overlay_texture.h"
#include "windows/render_d3d9/raw2_target.h"

namespace vantu {

// The Direct3D 9 back end. With pixel shaders (the programmable path) the frame is held in textures and converted while
// it is drawn; without them (the fixed path) it is held in a surface that the driver converts.
//
// Any thread may draw, but the device is made, reset and destroyed on the window's thread only. Other threads skip the
// frame meanwhile and, where that helps, ask the window to paint.
class CRenderObject_Direct3D9 : public CRenderObjectBaseImp
{
public:
    CRenderObject_Direct3D9(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options)
        : CRenderObject_Direct3D9(hWnd, pCscHelper, options, D3d9Kind::kPlain, "CRenderObject_Direct3D9")
    {}
    ~CRenderObject_Direct3D9() override;

    // Makes no device yet.
    bool Init();

    bool Render(const RawDesc& raw, std::span<const VantuRect> dirty, const VantuSize* pCursorSpace) override;
    bool RenderBkgnd() override;
    void ClearRaw() override;
    bool UpdateRenderRegion(const VantuRect& region) override;
    bool IsWindowThreadBound() const override { return true; }
    VantuSize GetBackBufferSize() const override;

protected:
    enum class Outcome
    {
        kDone,
        kSkipped, // Nothing can be drawn now. From Present: worth a second try.
        kFailed,
    };

    CRenderObject_Direct3D9(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options, D3d9Kind kind,
                            const char* szDeviceClass)
        : CRenderObjectBaseImp(hWnd, pCscHelper), m_deviceTrace{this, szDeviceClass}, m_device(kind), m_options(options)
    {}

    // Sees to a device for the monitor with a back buffer of the region's size. bWantsFrame says that the caller is
    // about to draw, so that a skipped frame is worth a repaint.
    virtual Outcome PrepareDevice(HMONITOR hMonitor, bool bWantsFrame, const COperationTrace& trace);
    virtual Outcome Present();

    bool IsWindowThread() const { return GetCurrentThreadId() == m_dwWindowThreadId; }
    // A device that was lost while presenting can be repaired, and the frame drawn again, on the window's thread only.
    Outcome RetryIfWindowThread() const { return IsWindowThread() ? Outcome::kSkipped : Outcome::kDone; }
    bool HasMonitorChanged(HMONITOR hMonitor) const { return m_device && hMonitor != m_hMonitor; }
    void TraceMonitorChange(HMONITOR hMonitor, const COperationTrace& trace) const;
    // Traces a change.
    bool HasSizeChanged(const COperationTrace& trace) const;
    // Both trace their beginning and end. After a failed creation there is no device.
    HRESULT RecreateDevice(HMONITOR hMonitor, const COperationTrace& trace);
    HRESULT ResetDevice(const COperationTrace& trace);

    const TraceOwner m_deviceTrace; // For the operations that 9Ex does in its own way.
    CD3d9Device m_device;

private:
    // What one Render or RenderBkgnd draws.
    struct Scene
    {
        const RawDesc* pRaw;
        const VantuSize* pCursorSpace;
    };

    // render_object_direct3d9.cpp
    bool DrawAndPresent(const Scene& scene, const COperationTrace& trace);
    bool PrepareScene(const Scene& scene, const COperationTrace& trace);
    bool PreparePictures();
    bool PrepareCursor();
    bool PrepareRawBuffer(const RawDesc& raw);
    // szOperation names the releases of what the frame no longer needs.
    bool PrepareRaw2(const RawDesc& raw, const COperationTrace& trace, const char* szOperation);
    bool PrepareDcc(const RawDesc& raw, const COperationTrace& trace, const char* szOperation);
    bool FillRawBuffer(const RawDesc& raw);
    void FreeRawBuffer();

    // render_object_direct3d9_device.cpp
    Outcome PrepareBackBuffer(ComPtr<IDirect3DSurface9>* ppBackBuffer);
    Outcome RecoverAndResize(bool bWantsFrame, const COperationTrace& trace);
    Outcome ResetPlainDevice(const COperationTrace& trace);
    bool IsCompositionEnabled();
    HRESULT CreateDevice(HMONITOR hMonitor);
    HRESULT InspectNewDevice(const COperationTrace& trace);
    HRESULT Reset();
    HRESULT ReadDisplayFormat(UINT uAdapter, D3DFORMAT& format, const COperationTrace& trace) const;
    void FreeDeviceObjects();

    // render_object_direct3d9_blend.cpp
    bool Blend(IDirect3DSurface9* pBackBuffer, const Scene& scene);
    bool Compose(IDirect3DSurface9* pBackBuffer, const Scene& scene, const COperationTrace& trace);
    bool FillBkgnd(IDirect3DSurface9* pBackBuffer) const;
    bool ComposeRaw2(const RawDesc& raw, const VantuSize* pCursorSpace, const COperationTrace& trace);
    bool DrawRaw2(const RawDesc& raw, const VantuRect& destination, const COperationTrace& trace);
    bool DrawFrameDirectly(const RawDesc& raw, const VantuRect& destination);
    bool WantsDcc(const RawDesc& raw, const VantuRect& source, const VantuRect& destination) const;
    bool DoYUV420Trans_Programmable_dcc(const RawDesc& raw, const D3d9Quad& quad);
    bool BltRawBuffer_Programmable(RawBufferType type, const D3d9Quad& quad, IDirect3DTexture9* pLuma = nullptr) const;
    bool DrawPictures(const COperationTrace& trace) const;
    bool DrawOverlay(const D3d9OverlayTexture& overlay, const VantuRect& destination, uint8_t alpha,
                     const COperationTrace& trace) const;
    bool RunPass(const char* szPass, const D3d9Pass& pass, const D3d9Quad& quad, const COperationTrace& trace) const;

    const TraceOwner m_trace{this, "CRenderObject_Direct3D9"};
    const RenderObjectOptions m_options;
    DWORD m_dwWindowThreadId = 0;
    CLibrary m_dwmapi;
    HRESULT(WINAPI* m_pfnDwmIsCompositionEnabled)(BOOL*) = nullptr;

    HMONITOR m_hMonitor = nullptr;
    bool m_bDeviceLost = false;
    bool m_bProgrammable = false;
    CD3d9Shaders m_shaders;
    CShaderMonitor m_shaderMonitor;

    // All in the default pool.
    CD3d9FrameTextures m_frameTextures{m_device, m_trace};
    CD3d9FrameSurface m_frameSurface{m_device, m_trace};
    CD3d9Raw2Target m_raw2;
    CD3d9Dcc m_dcc;
};

} // namespace vantu
