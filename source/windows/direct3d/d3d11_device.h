#pragma once

#include "core/frames/pixel_layout.h"
#include "core/global_share.h"
#include "core/libraries/windows/direct3d_wrappers.h"
#include "windows/direct3d/d3d11_resources.h"
#include "windows/direct3d/d3d11_shaders.h"

namespace vantu {

struct D3d11DeviceSetup
{
    HWND hWnd;
    HMONITOR hMonitor;
    VantuSize size;
    bool bDcc;
    bool bCustomBlt;
    bool bScissor; // The owner then sets a scissor rectangle before it draws.
};

struct D3d11Pass
{
    D3d11Shader shader;
    std::array<ID3D11ShaderResourceView*, kMaxPlanes> views;
    bool bBlend = false; // With premultiplied alpha.
    ID3D11Buffer* pConstants = nullptr;
};

enum class PresentResult
{
    kShown,
    kOccluded,
    kFailed, // The device was removed or reset, or the call failed otherwise.
    kFaulted,
};

// A Direct3D 11 device with a window's swap chain and the pipeline state that all drawing shares. Used by one thread at
// a time; everything is traced in the owner's name.
class CD3d11Device
{
public:
    // szDestroyStep is the owner's operation that releases the device ("UnInitD3D11Device", "DoDestroy"); its shaders
    // are released as the owner's DestroyShaders.
    CD3d11Device(const void* pOwner, const char* szOwnerClass, const char* szDestroyStep)
        : m_trace{pOwner, szOwnerClass, true}, m_szDestroyStep(szDestroyStep)
    {}
    ~CD3d11Device() { DestroyDevice(); }

    // Loads the libraries. No device yet.
    [[nodiscard]] bool Init();
    // On the adapter that drives the monitor. After a failure there is no device.
    [[nodiscard]] bool CreateDevice(const D3d11DeviceSetup& setup);
    // Resizes the swap chain; all resources stay.
    [[nodiscard]] bool ResetDevice(VantuSize size);
    void DestroyDevice();

    PresentResult PresentDevice(UINT uSyncInterval);
    // Asks whether a present would be seen; traced as szOperation.
    PresentResult TestPresent(const char* szOperation, UINT uSyncInterval);

    // Each makes a target current, with a viewport and a canvas of its whole size.
    void BindBackBuffer() { BindTarget(m_objects.pBackBufferView.Get(), m_size); }
    void BindTarget(const CD3d11Texture& target) { BindTarget(target.TargetView(), target.Size()); }
    void UnbindTarget();
    void ClearBackBuffer(COLORREF color);
    void Draw(const D3d11Pass& pass, const CD3d11Quad& quad) const;

    ID3D11Device* operator->() const { return m_objects.pDev.Get(); }
    explicit operator bool() const { return bool(m_objects.pDev); }
    ID3D11DeviceContext* Context() const { return m_objects.pContext.Get(); }
    const CD3d11Shaders& Shaders() const { return m_objects.shaders; }
    VantuSize BackBufferSize() const { return m_size; }
    const TraceOwner& Owner() const { return m_trace; }

private:
    // Released from the last to the first.
    struct Objects
    {
        ComPtr<ID3D11Device> pDev;
        ComPtr<IDXGISwapChain> pSwapChain;
        ComPtr<ID3D11DeviceContext> pContext;
        ComPtr<ID3D11RenderTargetView> pBackBufferView;
        ComPtr<ID3D11RasterizerState> pRasterizerState;
        ComPtr<ID3D11BlendState> pBlendState;
        CD3d11Shaders shaders;
        CD3d11Buffer canvas;
    };

    [[nodiscard]] bool CreateDeviceAndSwapChain(const D3d11DeviceSetup& setup, const COperationTrace& trace);
    ComPtr<IDXGIAdapter> FindAdapter(IDXGIFactory& factory, HMONITOR hMonitor) const;
    [[nodiscard]] bool CheckAdapter(IDXGIAdapter* pAdapter) const;
    [[nodiscard]] bool CreateBackBufferView(const COperationTrace& trace);
    [[nodiscard]] bool CreatePipeline(const D3d11DeviceSetup& setup, const COperationTrace& trace);
    [[nodiscard]] bool WriteCanvas(VantuSize size, const COperationTrace& trace);
    void BindTarget(ID3D11RenderTargetView* pView, VantuSize size);
    PresentResult SafePresent(const COperationTrace& trace, UINT uSyncInterval, UINT uFlags);

    const TraceOwner m_trace;
    const char* m_szDestroyStep;
    CSharedService<CDXGIWrapper> m_pDxgiWrapper;
    CSharedService<CD3d11Wrapper> m_pD3d11Wrapper;
    Objects m_objects;
    VantuSize m_size{};
};

} // namespace vantu
