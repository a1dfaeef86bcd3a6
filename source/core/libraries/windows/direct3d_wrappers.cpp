#include "core/libraries/windows/direct3d_wrappers.h"

namespace vantu {

bool CD3d9Wrapper::Init()
{
    if (!m_library.Load())
        return false;
    // Optional: its absence is traced as a warning.
    (void)m_library.Resolve("Direct3DCreate9", Direct3DCreate9, kTraceWarning);
    (void)m_library.Resolve("Direct3DCreate9Ex", Direct3DCreate9Ex, kTraceWarning);
    return true;
}

void CD3d9Wrapper::Uninit()
{
    m_library.Free();
    Forget<D3d9EntryPoints>(*this);
}

bool CD3d11Wrapper::Init()
{
    return m_library.Load() && m_library.Resolve("D3D11CreateDeviceAndSwapChain", D3D11CreateDeviceAndSwapChain);
}

void CD3d11Wrapper::Uninit()
{
    m_library.Free();
    D3D11CreateDeviceAndSwapChain = nullptr;
}

bool CDXGIWrapper::Init()
{
    if (!m_library.Load() || !m_library.Resolve("CreateDXGIFactory", CreateDXGIFactory))
        return false;
    // Optional: its absence is traced as a warning.
    (void)m_library.Resolve("CreateDXGIFactory1", CreateDXGIFactory1, kTraceWarning);
    (void)m_library.Resolve("CreateDXGIFactory2", CreateDXGIFactory2, kTraceWarning);
    return true;
}

void CDXGIWrapper::Uninit()
{
    m_library.Free();
    Forget<DxgiEntryPoints>(*this);
}

} // namespace vantu
