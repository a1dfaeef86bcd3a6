/*
 * Wraps the life of a Direct3D 9 device, choosing at each step between the Ex interfaces and the
 * plain ones by IsEx. InitD3D9Object comes first, as the adapter queries and device creation go
 * through the object it makes. SafeCreateDevice then stores the adapter and the present
 * parameters, which reset, present and the state query reuse. Calls made through SafeCall report a
 * CallResult, so that a fault inside the driver can be told from an error code.
 */
#include "windows/direct3d/d3d9_device.h"

#include "core/os/windows/text.h"
#include "windows/direct3d/graphics_adapter.h"

namespace vantu {
namespace {

bool IsVistaOrLater()
{
    constexpr DWORD kVistaMajorVersion = 6;
    OSVERSIONINFOW version{.dwOSVersionInfoSize = sizeof(version)};
    // Windows XP is 5.1 and fails, Vista is 6.0 and passes. The size field has to be filled in
    // before the call.
    return GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           version.dwMajorVersion >= kVistaMajorVersion;
}

void Dump_AdapterIdentifier(const TraceOwner& owner, const D3DADAPTER_IDENTIFIER9& identifier)
{
    // The text form of a GUID takes 38 characters and a terminator, so it fits.
    wchar_t szGuid[64] = {};
    StringFromGUID2(identifier.DeviceIdentifier, szGuid, int(std::size(szGuid)));
    const LARGE_INTEGER version = identifier.DriverVersion;

    const COperationTrace trace = owner("Dump_AdapterIdentifier");
    trace.Info(", Driver:%s", identifier.Driver);
    trace.Info(", Description:%s", identifier.Description);
    trace.Info(", DeviceName:%s", identifier.DeviceName);
    // The version packs four 16-bit numbers into 64 bits. A HighPart of 0x001F000F prints as
    // product 31, version 15.
    trace.Info(", DriverVersion,Product:%u,Version:%u,SubVersion:%u,Build:%u", HIWORD(version.HighPart),
               LOWORD(version.HighPart), HIWORD(version.LowPart), LOWORD(version.LowPart));
    trace.Info(", VendorId:0x%x,DeviceId:0x%x,SubSysId:0x%x,Revision:0x%x", TraceCode(identifier.VendorId),
               TraceCode(identifier.DeviceId), TraceCode(identifier.SubSysId), TraceCode(identifier.Revision));
    trace.Info(", DeviceIdentifier:%s", ToUtf8(szGuid).c_str());
    trace.Info(", WHQLLevel:0x%x", TraceCode(identifier.WHQLLevel));
}

} // namespace

bool CD3d9Device::InitD3D9Object(const COperationTrace& trace)
{
    if (!m_pD3d9Wrapper.Rob(trace.Site()))
        return false;
    if (IsEx() ? !m_pD3d9Wrapper->CanInvoke_Direct3DCreate9Ex() : !m_pD3d9Wrapper->CanInvoke_Direct3DCreate9())
        return trace.Error(" false == m_pD3d9Wrapper->CanInvoke_Direct3DCreate9%s().", IsEx() ? "Ex" : "");

    // IDirect3D9Ex derives from IDirect3D9, so one member can hold either and the calls common to
    // both need no branch.
    IDirect3D9** ppD3D9 = m_pD3D9.Put();
    if (IsEx()) {
        const CallResult result = SafeCall([&] {
            return m_pD3d9Wrapper->Direct3DCreate9Ex(D3D_SDK_VERSION, reinterpret_cast<IDirect3D9Ex**>(ppD3D9));
        });
        if (!trace.CheckNoFault(result, "SafeDirect3DCreate9Ex"))
            return false;
        if (FAILED(result.hr))
            return trace.Error(" SafeDirect3DCreate9Ex failed! errorcode = 0x%x.", result.hr);
        // A call that reports success but leaves no object counts as a failure too.
        return m_pD3D9 || trace.Error(", NULL == m_pd3d9Ex!");
    }

    // Direct3DCreate9 returns a pointer and no HRESULT. The lambda therefore reports S_OK, and a
    // null pointer is caught in the check below.
    const CallResult result = SafeCall([&] {
        *ppD3D9 = m_pD3d9Wrapper->Direct3DCreate9(D3D_SDK_VERSION);
        return S_OK;
    });
    return trace.CheckNoFault(result, "SafeDirect3DCreate9") && trace.SubStep(bool(m_pD3D9), "SafeDirect3DCreate9");
}

UINT CD3d9Device::FindAdapter(HMONITOR hMonitor) const
{
    for (UINT uAdapter = 0; uAdapter < m_pD3D9->GetAdapterCount(); ++uAdapter) {
        if (m_pD3D9->GetAdapterMonitor(uAdapter) == hMonitor)
            return uAdapter;
    }
    // A monitor that belongs to no adapter gets the default one, so callers can't tell this from a
    // real match.
    return D3DADAPTER_DEFAULT;
}

bool CD3d9Device::CheckAdapter(const TraceOwner& owner, UINT uAdapter) const
{
    D3DADAPTER_IDENTIFIER9 identifier{};
    // An adapter that can't be identified is let through and not dumped. Only a description that
    // fails the check refuses it.
    if (FAILED(m_pD3D9->GetAdapterIdentifier(uAdapter, 0, &identifier)))
        return true;
    if (!CheckAdapterDescription(owner, identifier.Description))
        return false;
    Dump_AdapterIdentifier(owner, identifier);
    return true;
}

HRESULT CD3d9Device::GetDisplayFormat(UINT uAdapter, D3DFORMAT& format) const
{
    D3DDISPLAYMODE mode{};
    D3DDISPLAYMODEEX modeEx{.Size = sizeof(modeEx)};
    const HRESULT hr = IsEx() ? Direct3DEx()->GetAdapterDisplayModeEx(uAdapter, &modeEx, nullptr)
                              : m_pD3D9->GetAdapterDisplayMode(uAdapter, &mode);
    // Written on failure as well, so the result has to be checked before the format is used.
    format = IsEx() ? modeEx.Format : mode.Format;
    return hr;
}

HRESULT CD3d9Device::CheckTextureFormat(DWORD dwUsage, D3DFORMAT format) const
{
    return m_pD3D9->CheckDeviceFormat(m_uAdapter, D3DDEVTYPE_HAL, BackBufferFormat(), dwUsage, D3DRTYPE_TEXTURE,
                                      format);
}

// Falls back to software vertex processing when the caps can't be read or lack hardware transform
// and lighting. FPU_PRESERVE matters to the calling thread: without it Direct3D 9 may lower the
// precision of its floating point unit. NOWINDOWCHANGES keeps the runtime from altering the focus
// window.
DWORD CD3d9Device::BehaviourFlags(UINT uAdapter) const
{
    D3DCAPS9 caps{};
    const bool bHardware = SUCCEEDED(m_pD3D9->GetDeviceCaps(uAdapter, D3DDEVTYPE_HAL, &caps)) &&
                           (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    return (bHardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING) |
           D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE | D3DCREATE_NOWINDOWCHANGES;
}

CallResult CD3d9Device::SafeCreateDevice(const D3d9DeviceSetup& setup)
{
    m_uAdapter = setup.uAdapter;
    // BackBufferCount stays zero, which Direct3D 9 takes as one. DEVICECLIP is added just for a
    // plain device on Windows before Vista.
    m_d3dpp = {
        .BackBufferWidth = UINT(setup.size.width),
        .BackBufferHeight = UINT(setup.size.height),
        .BackBufferFormat = setup.format,
        .SwapEffect = D3DSWAPEFFECT_DISCARD,
        .hDeviceWindow = setup.hWnd,
        .Windowed = TRUE,
        .Flags = DWORD(D3DPRESENTFLAG_VIDEO | (IsEx() || IsVistaOrLater() ? 0 : D3DPRESENTFLAG_DEVICECLIP)),
        .PresentationInterval = setup.uPresentationInterval,
    };

    const DWORD dwFlags = BehaviourFlags(m_uAdapter);
    IDirect3DDevice9* pDevice = nullptr;
    const CallResult result = SafeCall([&] {
        // The focus window may be null because the device is windowed and hDeviceWindow is set.
        return IsEx() ? Direct3DEx()->CreateDeviceEx(m_uAdapter, D3DDEVTYPE_HAL, nullptr, dwFlags, &m_d3dpp, nullptr,
                                                     reinterpret_cast<IDirect3DDevice9Ex**>(&pDevice))
                      : m_pD3D9->CreateDevice(m_uAdapter, D3DDEVTYPE_HAL, nullptr, dwFlags, &m_d3dpp, &pDevice);
    });
    if (SUCCEEDED(result.hr)) {
        // Creation has already counted a reference for pDevice, and the ComPtr takes it over. On
        // failure m_pDevice is left as it was.
        m_pDevice = ComPtr<IDirect3DDevice9>::Adopt(pDevice);
        SetRenderStates();
    }
    return result;
}

HRESULT CD3d9Device::ReadCaps()
{
    return m_pDevice->GetDeviceCaps(&m_caps);
}

// The new size and format are stored even if the reset fails. A plain device can't be reset while
// resources in the default pool exist, so these must be freed first. Render states fall back to
// their defaults, hence SetRenderStates again.
CallResult CD3d9Device::SafeReset(VantuSize size, D3DFORMAT format)
{
    m_d3dpp.BackBufferWidth = size.width;
    m_d3dpp.BackBufferHeight = size.height;
    m_d3dpp.BackBufferFormat = format;
    const CallResult result =
        SafeCall([&] { return IsEx() ? DeviceEx()->ResetEx(&m_d3dpp, nullptr) : m_pDevice->Reset(&m_d3dpp); });
    if (SUCCEEDED(result.hr))
        SetRenderStates();
    return result;
}

CallResult CD3d9Device::SafePresent(const RECT* pDestination)
{
    const RECT source{0, 0, LONG(m_d3dpp.BackBufferWidth), LONG(m_d3dpp.BackBufferHeight)};
    return SafeCall([&] {
        return IsEx() ? DeviceEx()->PresentEx(&source, pDestination, nullptr, nullptr, 0)
                      : m_pDevice->Present(&source, pDestination, nullptr, nullptr);
    });
}

HRESULT CD3d9Device::QueryState() const
{
    // The two answer differently: CheckDeviceState can report an occluded window with a success
    // code, while TestCooperativeLevel tells a lost device from one ready for a reset.
    return IsEx() ? DeviceEx()->CheckDeviceState(m_d3dpp.hDeviceWindow) : m_pDevice->TestCooperativeLevel();
}

// The Direct3D object stays, so another device can be created without InitD3D9Object. The caps are
// cleared and need a new ReadCaps after that.
void CD3d9Device::DestroyDevice(const char* szOperation)
{
    ReleaseCom(m_pDevice, szOperation);
    m_d3dpp = {};
    m_caps = {};
}

void CD3d9Device::SetRenderStates()
{
    // Mirrored quads reverse their winding and would vanish with culling on. Lighting is on by
    // default, and the present parameters ask for no depth buffer.
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
}

} // namespace vantu
