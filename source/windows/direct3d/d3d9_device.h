#pragma once

#include "core/global_share.h"
#include "core/libraries/windows/direct3d_wrappers.h"
#include "core/os/windows/com_ptr.h"
#include "render/common/operation_trace.h"

namespace vantu {

enum class D3d9Kind
{
    kPlain,
    kEx,
};

struct D3d9DeviceSetup
{
    HWND hWnd;
    UINT uAdapter;
    VantuSize size;
    D3DFORMAT format; // D3DFMT_UNKNOWN for the display's.
    UINT uPresentationInterval;
};

// The Direct3D 9 or 9Ex object and a windowed, multithreaded device on it. It hides which calls the two kinds need and
// guards those that drivers crash in; what to make of a result is up to the owner.
class CD3d9Device
{
public:
    explicit CD3d9Device(D3d9Kind kind) : m_kind(kind) {}

    // Loads the library and makes the object. No device yet.
    [[nodiscard]] bool InitD3D9Object(const COperationTrace& trace);

    // The first adapter that drives the monitor, else 0.
    UINT FindAdapter(HMONITOR hMonitor) const;
    // Refuses the software adapter; dumps the identifier of any other.
    [[nodiscard]] bool CheckAdapter(const TraceOwner& owner, UINT uAdapter) const;
    HRESULT GetDisplayFormat(UINT uAdapter, D3DFORMAT& format) const;
    // For textures on the device's adapter, under the back buffer's format.
    HRESULT CheckTextureFormat(DWORD dwUsage, D3DFORMAT format) const;

    // SafeCreateDevice or SafeCreateDeviceEx. Both this and SafeReset switch culling, lighting and depth off.
    CallResult SafeCreateDevice(const D3d9DeviceSetup& setup);
    HRESULT ReadCaps();
    // On a plain device, everything in the default pool must have been released.
    CallResult SafeReset(VantuSize size, D3DFORMAT format);
    // Shows the whole back buffer on the whole client area, or on pDestination.
    CallResult SafePresent(const RECT* pDestination = nullptr);
    // TestCooperativeLevel or CheckDeviceState.
    HRESULT QueryState() const;
    // Each names szOperation ("Vantu::Class::Operation") should the release fault.
    void DestroyDevice(const char* szOperation);
    // The Direct3D object, once the device is gone.
    void UninitD3D9Object(const char* szOperation) { ReleaseCom(m_pD3D9, szOperation); }

    bool IsEx() const { return m_kind == D3d9Kind::kEx; }
    IDirect3D9* Direct3D() const { return m_pD3D9.Get(); }
    IDirect3DDevice9* Get() const { return m_pDevice.Get(); }
    IDirect3DDevice9* operator->() const { return m_pDevice.Get(); }
    explicit operator bool() const { return bool(m_pDevice); }

    UINT Adapter() const { return m_uAdapter; }
    const D3DCAPS9& Caps() const { return m_caps; }
    bool HasDynamicTextures() const { return m_caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES; }
    bool HasPixelShaderModel(int nMajor) const { return m_caps.PixelShaderVersion >= D3DPS_VERSION(DWORD(nMajor), 0); }
    D3DFORMAT BackBufferFormat() const { return m_d3dpp.BackBufferFormat; }
    VantuSize BackBufferSize() const { return {int32_t(m_d3dpp.BackBufferWidth), int32_t(m_d3dpp.BackBufferHeight)}; }

private:
    IDirect3D9Ex* Direct3DEx() const { return static_cast<IDirect3D9Ex*>(m_pD3D9.Get()); }
    IDirect3DDevice9Ex* DeviceEx() const { return static_cast<IDirect3DDevice9Ex*>(m_pDevice.Get()); }
    DWORD BehaviourFlags(UINT uAdapter) const;
    void SetRenderStates();

    const D3d9Kind m_kind;
    CSharedService<CD3d9Wrapper> m_pD3d9Wrapper;
    ComPtr<IDirect3D9> m_pD3D9;
    ComPtr<IDirect3DDevice9> m_pDevice;
    UINT m_uAdapter = 0;
    D3DPRESENT_PARAMETERS m_d3dpp{};
    D3DCAPS9 m_caps{};
};

} // namespace vantu
