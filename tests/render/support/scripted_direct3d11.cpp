/*
 * Puts the script between the engine and Direct3D 11 by replacing two entry points, the one that
 * makes a device with its swap chain and the one that makes a DXGI factory. Everything else is
 * hooked from there: once a device exists, CreateDevice hooks the methods of the device, context
 * and swap chain, and CreateFactory hooks the adapter. Most hooks first ask Intercept for an
 * answer and call the original only if there is none.
 */
#include "core/os/windows/text.h"
#include "render/support/scripted_call.h"

namespace vantu {
namespace {

decltype(&D3D11CreateDeviceAndSwapChain) g_pfnCreateDevice = nullptr;
decltype(&CreateDXGIFactory) g_pfnCreateFactory = nullptr;

// Attached to a device as private data, which the device lets go of when it is destroyed.
class CDeviceWitness final : public IUnknown
{
public:
    static constexpr GUID kKey{0x6C1B2A57, 0x90D4, 0x4E1F, {0x8A, 0x33, 0x5B, 0x0E, 0x7C, 0x41, 0xD2, 0x68}};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }

    // The reference count of this object is the count of devices: attaching it to a device adds a
    // reference, and the dying device releases it. The result is a constant because nothing is
    // ever deleted here.
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        CScriptedDirect3D::NoteDevices(+1);
        return 1;
    }

    ULONG STDMETHODCALLTYPE Release() override
    {
        CScriptedDirect3D::NoteDevices(-1);
        return 1;
    }
};

HRESULT STDMETHODCALLTYPE Present(IDXGISwapChain* pSwapChain, UINT uSyncInterval, UINT uFlags)
{
    // A test present shows nothing and only asks for the device's state, so it takes its steps
    // from the "DeviceState" queue and leaves those of "Present" alone.
    if (const auto answer = CScriptedDirect3D::Intercept(uFlags & DXGI_PRESENT_TEST ? "DeviceState" : "Present"))
        return *answer;
    CScriptedDirect3D::EnterDirect3D();
    const HRESULT hr = MethodHook<&IDXGISwapChain::Present>::original(pSwapChain, uSyncInterval, uFlags);
    CScriptedDirect3D::LeaveDirect3D();
    return hr;
}

struct MapResource
{
    static HRESULT Run(ID3D11DeviceContext* pContext, ID3D11Resource* pResource, UINT uSubresource, D3D11_MAP map,
                       UINT uFlags, D3D11_MAPPED_SUBRESOURCE* pMapped)
    {
        const HRESULT hr = ScriptedBody<&ID3D11DeviceContext::Map, "Lock">::Run(pContext, pResource, uSubresource, map,
                                                                                uFlags, pMapped);
        D3D11_RESOURCE_DIMENSION dimension{};
        pResource->GetType(&dimension);
        // A failed Map has no bits to note, and buffers are mapped through this same method.
        // Subresource 0 is level 0 of the first array slice.
        if (SUCCEEDED(hr) && uSubresource == 0 && dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D)
            CScriptedDirect3D::NoteLocked(pResource, static_cast<uint8_t*>(pMapped->pData), int32_t(pMapped->RowPitch));
        return hr;
    }
};

void STDMETHODCALLTYPE UnmapResource(ID3D11DeviceContext* pContext, ID3D11Resource* pResource, UINT uSubresource)
{
    D3D11_RESOURCE_DIMENSION dimension{};
    pResource->GetType(&dimension);
    if (uSubresource == 0 && dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
        D3D11_TEXTURE2D_DESC desc{};
        static_cast<ID3D11Texture2D*>(pResource)->GetDesc(&desc);
        // The copy is taken before the original Unmap, after which the mapped pointer is no longer
        // valid. For a texture that was not noted, this does nothing.
        CScriptedDirect3D::NoteUnlocking(pResource, {int32_t(desc.Width), int32_t(desc.Height)});
    }
    MethodHook<&ID3D11DeviceContext::Unmap>::original(pContext, pResource, uSubresource);
}

// Views are made by calls that the script does not know, and each kind shares one table: one made here stands for
// them, made before the device's calls are scripted.
void ScriptViewReleases(ID3D11Device* pDevice)
{
    static bool s_bDone = false;
    const D3D11_TEXTURE2D_DESC desc{
        .Width = 1,
        .Height = 1,
        .MipLevels = 1,
        .ArraySize = 1,
        .Format = DXGI_FORMAT_B8G8R8A8_UNORM,
        .SampleDesc = {.Count = 1},
        .BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
    };
    ID3D11Texture2D* pTexture = nullptr;
    // The exchange comes first, so from the second device on this returns before a texture is
    // made. The flag is set even when the creation fails, and then it is not tried again.
    if (std::exchange(s_bDone, true) || FAILED(pDevice->CreateTexture2D(&desc, nullptr, &pTexture)))
        return;
    ID3D11ShaderResourceView* pView = nullptr;
    if (SUCCEEDED(pDevice->CreateShaderResourceView(pTexture, nullptr, &pView))) {
        ScriptRelease<"ReleaseView">(pView);
        // The hook is already in place, so a plain Release would use up a step of "ReleaseView"
        // and be counted as the engine's.
        CScriptedDirect3D::ReleaseUnscripted(pView);
    }
    ID3D11RenderTargetView* pTarget = nullptr;
    if (SUCCEEDED(pDevice->CreateRenderTargetView(pTexture, nullptr, &pTarget))) {
        ScriptRelease<"ReleaseView">(pTarget);
        CScriptedDirect3D::ReleaseUnscripted(pTarget);
    }
    CScriptedDirect3D::ReleaseUnscripted(pTexture);
}

HRESULT WINAPI CreateDevice(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE driver, HMODULE hSoftware, UINT uFlags,
                            const D3D_FEATURE_LEVEL* pLevels, UINT uLevels, UINT uVersion,
                            const DXGI_SWAP_CHAIN_DESC* pDesc, IDXGISwapChain** ppSwapChain, ID3D11Device** ppDevice,
                            D3D_FEATURE_LEVEL* pLevel, ID3D11DeviceContext** ppContext)
{
    if (const auto answer = CScriptedDirect3D::Intercept("CreateDevice"))
        return *answer;
    CScriptedDirect3D::EnterDirect3D();
    const HRESULT hr = g_pfnCreateDevice(pAdapter, driver, hSoftware, uFlags, pLevels, uLevels, uVersion, pDesc,
                                         ppSwapChain, ppDevice, pLevel, ppContext);
    CScriptedDirect3D::LeaveDirect3D();
    if (FAILED(hr))
        return hr;

    // Static, because devices hold on to it for as long as they live.
    static CDeviceWitness s_witness;
    (*ppDevice)->SetPrivateDataInterface(CDeviceWitness::kKey, &s_witness);
    // Has to come before CreateTexture2D is hooked below, or its own texture would take a step
    // from "CreateTexture".
    ScriptViewReleases(*ppDevice);
    ScriptRelease<"ReleaseDevice">(*ppDevice);
    ScriptRelease<"ReleaseContext">(*ppContext);
    ScriptRelease<"ReleaseSwapChain">(*ppSwapChain);
    ReleasesInside<&ID3D11Device::CreateShaderResourceView>(*ppDevice);
    ReleasesInside<&ID3D11Device::CreateRenderTargetView>(*ppDevice);
    MethodHook<&IDXGISwapChain::Present>::Install(*ppSwapChain, Present);
    Script<&IDXGISwapChain::ResizeBuffers, "Reset">(*ppSwapChain);
    Script<&IDXGISwapChain::GetBuffer, "GetBackBuffer">(*ppSwapChain);
    // The number is the position of the out argument, counted from 0 without the object itself:
    // CreateTexture2D(desc, data, texture) has it at 2, CreatePixelShader(code, length, linkage,
    // shader) at 3.
    ScriptCreation<&ID3D11Device::CreateTexture2D, "CreateTexture", "ReleaseTexture", 2>(*ppDevice);
    ScriptCreation<&ID3D11Device::CreatePixelShader, "CreateShader", "ReleaseShader", 3>(*ppDevice);
    ScriptCreation<&ID3D11Device::CreateBuffer, "CreateBuffer", "ReleaseBuffer", 2>(*ppDevice);
    MethodHook<&ID3D11DeviceContext::Map>::Install<MapResource>(*ppContext);
    MethodHook<&ID3D11DeviceContext::Unmap>::Install(*ppContext, UnmapResource);
    Script<&ID3D11DeviceContext::Draw, "Draw">(*ppContext);
    return hr;
}

HRESULT STDMETHODCALLTYPE GetAdapterDesc(IDXGIAdapter* pAdapter, DXGI_ADAPTER_DESC* pDesc)
{
    const HRESULT hr = MethodHook<&IDXGIAdapter::GetDesc>::original(pAdapter, pDesc);
    if (const std::string& strDescription = CScriptedDirect3D::Hardware().strDescription; !strDescription.empty())
        std::wcscpy(pDesc->Description, ToUtf16(strDescription.c_str()).c_str());
    return hr;
}

// Wine builds its adapters anew for every factory, which takes a quarter of a second, so one factory serves all as
// one Direct3D 9 object does.
IDXGIFactory* g_pFactory = nullptr;

HRESULT WINAPI CreateFactory(REFIID iid, void** ppFactory)
{
    if (!g_pFactory) {
        // Made as a plain IDXGIFactory whatever was asked for first; the QueryInterface at the end
        // gives each caller the interface it wants, with a reference of its own. The reference in
        // g_pFactory is kept, so callers' releases do not destroy the factory.
        const HRESULT hr = g_pfnCreateFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&g_pFactory));
        if (FAILED(hr))
            return hr;
        IDXGIAdapter* pAdapter = nullptr;
        if (SUCCEEDED(g_pFactory->EnumAdapters(0, &pAdapter))) {
            MethodHook<&IDXGIAdapter::GetDesc>::Install(pAdapter, GetAdapterDesc);
            pAdapter->Release();
        }
    }
    return g_pFactory->QueryInterface(iid, ppFactory);
}

} // namespace

void CScriptedDirect3D::HookDirect3D11()
{
    // Exchanging a second time would store CreateDevice as its own original, and the first call
    // would then recurse without end. The two pointers are replaced together, so one comparison
    // serves for both.
    if (m_d3d11->D3D11CreateDeviceAndSwapChain != CreateDevice) {
        g_pfnCreateDevice = std::exchange(m_d3d11->D3D11CreateDeviceAndSwapChain, CreateDevice);
        g_pfnCreateFactory = std::exchange(m_dxgi->CreateDXGIFactory, CreateFactory);
    }
}

} // namespace vantu
