/*
 * Owns the path from a window to the screen: it finds the adapter behind a monitor, creates device
 * and swap chain on it, and binds the state that all drawing shares. Creation goes from device to
 * back buffer view to pipeline, and a failure at any step tears down what was built. After that,
 * binding a target sets the viewport and the canvas constants together, Draw sets what differs
 * from pass to pass, and presenting reduces the many result codes to four answers. A resize
 * replaces the back buffer view and keeps the rest.
 */
#include "windows/direct3d/d3d11_device.h"

#include "core/os/windows/text.h"
#include "windows/direct3d/graphics_adapter.h"

#include <string>

namespace vantu {
namespace {

constexpr UINT kCanvasSlot = 0; // cbCanvasInfo
constexpr UINT kQuadVertices = 4;
constexpr UINT kAllSamples = 0xFFFFFFFF;

constexpr D3D_FEATURE_LEVEL kFeatureLevels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                D3D_FEATURE_LEVEL_10_0};

// Colour is source + target * (1 - source alpha), as the source is already multiplied by its
// alpha. A source of 0.5 with alpha 0.5 over 0.8 gives 0.5 + 0.8 * 0.5 = 0.9. The target's alpha
// is simply replaced by the source's.
constexpr D3D11_BLEND_DESC kPremultipliedBlending{.RenderTarget = {{
                                                      .BlendEnable = TRUE,
                                                      .SrcBlend = D3D11_BLEND_ONE,
                                                      .DestBlend = D3D11_BLEND_INV_SRC_ALPHA,
                                                      .BlendOp = D3D11_BLEND_OP_ADD,
                                                      .SrcBlendAlpha = D3D11_BLEND_ONE,
                                                      .DestBlendAlpha = D3D11_BLEND_ZERO,
                                                      .BlendOpAlpha = D3D11_BLEND_OP_ADD,
                                                      .RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL,
                                                  }}};

std::string Narrow(const wchar_t* szText)
{
    char szNarrow[256] = {};
    W2A(szText, szNarrow, sizeof(szNarrow), CP_THREAD_ACP);
    return szNarrow;
}

void Dump_AdapterDesc(const COperationTrace& trace, const DXGI_ADAPTER_DESC& desc)
{
    trace.Info(", Description:%s", Narrow(desc.Description).c_str());
    trace.Info(", VendorId:0x%x, DeviceId:0x%x, SubSysId:0x%x ,Revision:0x%x", desc.VendorId, desc.DeviceId,
               desc.SubSysId, desc.Revision);
    trace.Info(", DedicatedVideoMemory:%zu, DedicatedSystemMemory:%zu, SharedSystemMemory:%zu, AdapterLuid:0x%x,0x%x",
               size_t{desc.DedicatedVideoMemory}, size_t{desc.DedicatedSystemMemory}, size_t{desc.SharedSystemMemory},
               TraceCode(desc.AdapterLuid.HighPart), TraceCode(desc.AdapterLuid.LowPart));
}

void Dump_OutputDesc(const COperationTrace& trace, const DXGI_OUTPUT_DESC& desc)
{
    const RECT& rect = desc.DesktopCoordinates;
    trace.Info(", DeviceName:%s", Narrow(desc.DeviceName).c_str());
    trace.Info(", DesktopCoordinates:%d,%d,%d,%d, AttachedToDesktop:%d, Rotation:%d, Monitor:0x%x", int(rect.left),
               int(rect.top), int(rect.right), int(rect.bottom), desc.AttachedToDesktop, desc.Rotation,
               TraceAddress(desc.Monitor));
}

} // namespace

bool CD3d11Device::Init()
{
    const TraceSite site = m_trace("Init").Site();
    return m_pDxgiWrapper.Rob(site) && m_pD3d11Wrapper.Rob(site);
}

bool CD3d11Device::CreateDevice(const D3d11DeviceSetup& setup)
{
    const COperationTrace trace = m_trace("CreateDevice");
    trace.Info(", beging (0x%x)(%d,%d)", TraceAddress(setup.hMonitor), setup.size.width, setup.size.height);
    // Any earlier device goes first, so the new swap chain does not compete with an old one for
    // the same window.
    DestroyDevice();
    if (!CreateDeviceAndSwapChain(setup, trace) || !CreateBackBufferView(trace) || !CreatePipeline(setup, trace)) {
        DestroyDevice();
        return false;
    }

    // BindBackBuffer takes its viewport and canvas from m_size, so the size is stored first. Until
    // here it is 0x0.
    m_size = setup.size;
    BindBackBuffer();
    trace.Info(", end (0x%x)(%d,%d)", TraceAddress(setup.hMonitor), setup.size.width, setup.size.height);
    return true;
}

bool CD3d11Device::CreateDeviceAndSwapChain(const D3d11DeviceSetup& setup, const COperationTrace& trace)
{
    ComPtr<IDXGIFactory> pFactory;
    if (!trace.Check(m_pDxgiWrapper->CreateDXGIFactory(__uuidof(IDXGIFactory), pFactory.PutVoid()),
                     "CreateDXGIFactory"))
        return false;
    // Null when no output matches the monitor. That is no failure: CheckAdapter lets it pass and
    // the device is created on the default hardware adapter.
    const ComPtr<IDXGIAdapter> pAdapter = FindAdapter(*pFactory, setup.hMonitor);
    if (!trace.SubStep(CheckAdapter(pAdapter.Get()), "CheckAdapter"))
        return false;

    // With the discard effect the back buffer's content is undefined after a present, so each
    // frame has to be drawn in full.
    const DXGI_SWAP_CHAIN_DESC swapChain{
        .BufferDesc = {.Width = UINT(setup.size.width),
                       .Height = UINT(setup.size.height),
                       .Format = DXGI_FORMAT_R8G8B8A8_UNORM},
        .SampleDesc = {.Count = 1},
        .BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT,
        .BufferCount = 1,
        .OutputWindow = setup.hWnd,
        .Windowed = TRUE,
        .SwapEffect = DXGI_SWAP_EFFECT_DISCARD,
    };
    const auto create = [&](std::span<const D3D_FEATURE_LEVEL> levels) {
        // Direct3D demands the unknown driver type when an adapter is given and answers
        // E_INVALIDARG to any other; without an adapter the type must be named.
        return m_pD3d11Wrapper->D3D11CreateDeviceAndSwapChain(
            pAdapter.Get(), pAdapter ? D3D_DRIVER_TYPE_UNKNOWN : D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels.data(),
            UINT(levels.size()), D3D11_SDK_VERSION, &swapChain, m_objects.pSwapChain.Put(), m_objects.pDev.Put(),
            nullptr, m_objects.pContext.Put());
    };
    HRESULT hr = create(kFeatureLevels);
    // The second attempt starts at 11.0. If the argument error had another cause, it comes back
    // from this call and is traced below.
    if (hr == E_INVALIDARG) // A runtime that does not know level 11.1.
        hr = create(std::span(kFeatureLevels).subspan(1));

    // The flag keeps DXGI from watching the window's messages, so Alt+Enter does not switch it to
    // full screen.
    return trace.Check(hr, "D3D11CreateDeviceAndSwapChain") &&
           trace.Check(pFactory->MakeWindowAssociation(setup.hWnd, DXGI_MWA_NO_WINDOW_CHANGES),
                       "MakeWindowAssociation");
}

ComPtr<IDXGIAdapter> CD3d11Device::FindAdapter(IDXGIFactory& factory, HMONITOR hMonitor) const
{
    ComPtr<IDXGIAdapter> pAdapter;
    // Both loops end when enumeration runs out of entries, which is reported as a failure code.
    // The first output that shows the monitor decides.
    for (UINT uAdapter = 0; SUCCEEDED(factory.EnumAdapters(uAdapter, pAdapter.Put())); ++uAdapter) {
        ComPtr<IDXGIOutput> pOutput;
        for (UINT uOutput = 0; SUCCEEDED(pAdapter->EnumOutputs(uOutput, pOutput.Put())); ++uOutput) {
            DXGI_OUTPUT_DESC output{};
            if (SUCCEEDED(pOutput->GetDesc(&output)) && output.Monitor == hMonitor) {
                Dump_OutputDesc(m_trace("Dump_OutputDesc"), output);
                return pAdapter;
            }
        }
    }
    return nullptr;
}

bool CD3d11Device::CheckAdapter(IDXGIAdapter* pAdapter) const
{
    DXGI_ADAPTER_DESC desc{};
    // An adapter that is missing or cannot be described is accepted; only a description can lead
    // to a refusal.
    if (!pAdapter || FAILED(pAdapter->GetDesc(&desc)))
        return true;
    Dump_AdapterDesc(m_trace("Dump_AdapterDesc"), desc);
    return CheckAdapterDescription(m_trace, Narrow(desc.Description).c_str());
}

bool CD3d11Device::CreateBackBufferView(const COperationTrace& trace)
{
    ComPtr<ID3D11Texture2D> pBuffer;
    // The view holds its own reference to the buffer, so pBuffer may go at the end of this
    // function. ResetDevice relies on the view being the one reference kept here.
    return trace.Check(m_objects.pSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), pBuffer.PutVoid()),
                       "m_pSwapChain->GetBuffer") &&
           trace.Check(m_objects.pDev->CreateRenderTargetView(pBuffer.Get(), nullptr, m_objects.pBackBufferView.Put()),
                       "CreateRenderTargetView");
}

bool CD3d11Device::CreatePipeline(const D3d11DeviceSetup& setup, const COperationTrace& trace)
{
    ID3D11Device* const pDev = m_objects.pDev.Get();
    // Without culling, a quad is drawn whichever way its corners run, so turned or mirrored ones
    // do not vanish. With bScissor set, nothing appears until a scissor rectangle is set, as the
    // default one is empty.
    const D3D11_RASTERIZER_DESC rasterizer{
        .FillMode = D3D11_FILL_SOLID,
        .CullMode = D3D11_CULL_NONE,
        .DepthClipEnable = TRUE,
        .ScissorEnable = setup.bScissor,
    };
    // WriteCanvas creates the buffer here, at its first use; the later calls from BindTarget count
    // on it.
    if (!trace.SubStep(m_objects.shaders.CreateShaders(pDev, setup.bDcc, setup.bCustomBlt, m_trace("CreateShaders")),
                       "CreateShaders") ||
        !WriteCanvas(setup.size, trace) ||
        !trace.Check(pDev->CreateRasterizerState(&rasterizer, m_objects.pRasterizerState.Put()),
                     "CreateRasterizerState") ||
        !trace.Check(pDev->CreateBlendState(&kPremultipliedBlending, m_objects.pBlendState.Put()), "CreateBlendState"))
        return false;

    // These bindings are made once per device. Draw does not repeat them, so code that changes the
    // vertex shader must put it back.
    ID3D11Buffer* const pCanvas = m_objects.canvas.Get();
    m_objects.shaders.Bind(Context());
    Context()->VSSetConstantBuffers(kCanvasSlot, 1, &pCanvas);
    Context()->RSSetState(m_objects.pRasterizerState.Get());
    return true;
}

bool CD3d11Device::ResetDevice(VantuSize size)
{
    const COperationTrace trace = m_trace("ResetDevice");
    trace.Info(", beging (%d,%d)", size.width, size.height);
    // ResizeBuffers fails while anything still refers to the back buffer, so both the context's
    // binding and the view have to go before it.
    UnbindTarget();
    m_objects.pBackBufferView.Reset();
    // The size stays 0x0 if a step below fails; the device itself is not destroyed here.
    m_size = {};
    // A count of 0 and the unknown format keep the swap chain's present buffer count and format.
    if (!trace.Check(m_objects.pSwapChain->ResizeBuffers(0, size.width, size.height, DXGI_FORMAT_UNKNOWN, 0),
                     "ResizeBuffers") ||
        !CreateBackBufferView(trace))
        return false;

    m_size = size;
    BindBackBuffer();
    trace.Info(", end (%d,%d)", size.width, size.height);
    return true;
}

void CD3d11Device::DestroyDevice()
{
    // A swap chain is destroyed only once the context has let go of it and been flushed; until then the window could
    // take no other. A faulting release names the owner's step.
    const std::string strOperation = m_trace(m_szDestroyStep).QualifiedName();
    const char* szOperation = strOperation.c_str();
    // The members are emptied before anything is released, so the object already counts as having
    // no device, and a second call finds nothing to release.
    Objects objects = std::exchange(m_objects, {});
    if (objects.pContext)
        (void)Guarded([&] { objects.pContext->ClearState(); });
    objects.canvas.Free(szOperation);
    objects.shaders.Free(m_trace("DestroyShaders").QualifiedName().c_str());
    ReleaseCom(objects.pBlendState, szOperation);
    ReleaseCom(objects.pRasterizerState, szOperation);
    ReleaseCom(objects.pBackBufferView, szOperation);
    ReleaseCom(objects.pSwapChain, szOperation);
    // Direct3D puts off destruction of released objects, so the flush has to come after the swap
    // chain's release and before the context's own.
    if (objects.pContext)
        (void)Guarded([&] { objects.pContext->Flush(); });
    ReleaseCom(objects.pContext, szOperation);
    ReleaseCom(objects.pDev, szOperation);
    m_size = {};
}

PresentResult CD3d11Device::PresentDevice(UINT uSyncInterval)
{
    return SafePresent(m_trace("PresentDevice"), uSyncInterval, 0);
}

PresentResult CD3d11Device::TestPresent(const char* szOperation, UINT uSyncInterval)
{
    // With the test flag nothing is shown; the call just reports the status a present would have.
    return SafePresent(m_trace(szOperation), uSyncInterval, DXGI_PRESENT_TEST);
}

PresentResult CD3d11Device::SafePresent(const COperationTrace& trace, UINT uSyncInterval, UINT uFlags)
{
    const CallResult result = SafeCall([&] { return m_objects.pSwapChain->Present(uSyncInterval, uFlags); });
    if (result.bFaulted) {
        trace.Error(" SafePresent() occur an exception!");
        return PresentResult::kFaulted;
    }

    // The flag affects the tracing alone; a test and a real present map to the same results.
    const bool bTest = uFlags & DXGI_PRESENT_TEST;
    switch (result.hr) {
    case D3DERR_DEVICEREMOVED:
    case DXGI_ERROR_DEVICE_REMOVED:
        trace.Error(", Present %s.",
                    result.hr == D3DERR_DEVICEREMOVED ? "D3DERR_DEVICEREMOVED" : "DXGI_ERROR_DEVICE_REMOVED");
        // The code from Present says only that the device is gone; this one tells why, such as a
        // hang or a driver fault.
        trace.Error(", m_pDev->GetDeviceRemovedReason return = 0x%x.",
                    TraceCode(m_objects.pDev->GetDeviceRemovedReason()));
        break;
    case DXGI_ERROR_DEVICE_RESET: trace.Error(", Present DXGI_ERROR_DEVICE_RESET."); break;
    // This is a success code, so without its own case it would pass the FAILED test below and
    // count as shown.
    case DXGI_STATUS_OCCLUDED: trace.Info(", Present DXGI_STATUS_OCCLUDED."); return PresentResult::kOccluded;
    default:
        // Other success codes count as shown. The test branch comes before the mode change, so a
        // mode change met during a test is a warning, not an information.
        if (FAILED(result.hr))
            trace.Error(", Present failed! errorcode = 0x%x.", result.hr);
        else if (bTest && result.hr != S_OK)
            trace.Warning(", Present ??? hr = 0x%x", result.hr);
        else if (result.hr == DXGI_STATUS_MODE_CHANGED)
            trace.Info(", Present DXGI_STATUS_MODE_CHANGED.");
    }
    return FAILED(result.hr) ? PresentResult::kFailed : PresentResult::kShown;
}

bool CD3d11Device::WriteCanvas(VantuSize size, const COperationTrace& trace)
{
    // Constant buffers are sized in steps of 16 bytes, hence the two zeros: 1920x1080 becomes
    // {1920, 1080, 0, 0}.
    const float canvas[] = {float(size.width), float(size.height), 0, 0};
    return m_objects.canvas.WriteFloats(*this, canvas, trace);
}

void CD3d11Device::BindTarget(ID3D11RenderTargetView* pView, VantuSize size)
{
    // The scissor rectangle is not touched, so an owner that created the device with bScissor must
    // set one to suit the new target.
    const D3D11_VIEWPORT viewport{0, 0, float(size.width), float(size.height), 0, 1};
    Context()->OMSetRenderTargets(1, &pView, nullptr);
    Context()->RSSetViewports(1, &viewport);
    // The canvas exists, so only its content is rewritten, which cannot fail.
    (void)WriteCanvas(size, m_trace("BindTarget"));
}

void CD3d11Device::UnbindTarget()
{
    Context()->OMSetRenderTargets(0, nullptr, nullptr);
}

void CD3d11Device::ClearBackBuffer(COLORREF color)
{
    // Being a float, it keeps the divisions from being done in integers: RGB(255, 128, 0) becomes
    // 1, 0.502, 0 rather than 1, 0, 0. The clear covers the whole view, whatever viewport or
    // scissor rectangle is set.
    constexpr float kFull = UINT8_MAX;
    const float rgba[] = {GetRValue(color) / kFull, GetGValue(color) / kFull, GetBValue(color) / kFull, 1.0f};
    Context()->ClearRenderTargetView(m_objects.pBackBufferView.Get(), rgba);
}

void CD3d11Device::Draw(const D3d11Pass& pass, const CD3d11Quad& quad) const
{
    constexpr decltype(pass.views) kNoViews{};
    ID3D11DeviceContext* const pContext = Context();
    quad.Bind(pContext);
    pContext->PSSetShader(Shaders()[pass.shader], nullptr, 0);
    // A pass without constants binds null here, so it does not inherit the buffer of the pass
    // before. The same goes for unused view slots below.
    pContext->PSSetConstantBuffers(0, 1, &pass.pConstants);
    pContext->PSSetShaderResources(0, UINT(pass.views.size()), pass.views.data());
    // A null state means Direct3D's default, which overwrites the target without blending.
    pContext->OMSetBlendState(pass.bBlend ? m_objects.pBlendState.Get() : nullptr, nullptr, kAllSamples);
    pContext->Draw(kQuadVertices, 0);
    // The views are unbound at once, because a texture still bound for reading cannot properly
    // serve as a target, as the passes of CD3d11Dcc need it to in the next round.
    pContext->PSSetShaderResources(0, UINT(kNoViews.size()), kNoViews.data());
}

} // namespace vantu
