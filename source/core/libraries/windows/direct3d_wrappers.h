#pragma once

#include "core/libraries/library_wrapper.h"

#include <d3d11.h>
#include <d3d9.h>
#include <dxgi1_3.h>

namespace vantu {

struct D3d9EntryPoints
{
    decltype(&::Direct3DCreate9) Direct3DCreate9 = nullptr;
    decltype(&::Direct3DCreate9Ex) Direct3DCreate9Ex = nullptr;
};

// Either entry point may be missing.
class CD3d9Wrapper : public D3d9EntryPoints
{
public:
    static constexpr const char* kName = "CD3d9Wrapper";
    static constexpr bool kKept = true;

    [[nodiscard]] bool Init();
    void Uninit();

    bool CanInvoke_Direct3DCreate9() const { return Direct3DCreate9 != nullptr; }
    bool CanInvoke_Direct3DCreate9Ex() const { return Direct3DCreate9Ex != nullptr; }

private:
    CSystemLibrary m_library{kName, "d3d9.dll"};
};

class CD3d11Wrapper
{
public:
    static constexpr const char* kName = "CD3d11Wrapper";
    static constexpr bool kKept = true;

    [[nodiscard]] bool Init();
    void Uninit();

    decltype(&::D3D11CreateDeviceAndSwapChain) D3D11CreateDeviceAndSwapChain = nullptr;

private:
    CSystemLibrary m_library{kName, "d3d11.dll"};
};

struct DxgiEntryPoints
{
    decltype(&::CreateDXGIFactory) CreateDXGIFactory = nullptr;
    decltype(&::CreateDXGIFactory1) CreateDXGIFactory1 = nullptr;
    decltype(&::CreateDXGIFactory2) CreateDXGIFactory2 = nullptr;
};

// The two numbered entry points may be missing.
class CDXGIWrapper : public DxgiEntryPoints
{
public:
    static constexpr const char* kName = "CDXGIWrapper";
    static constexpr bool kKept = true;

    [[nodiscard]] bool Init();
    void Uninit();

private:
    CSystemLibrary m_library{kName, "dxgi.dll"};
};

} // namespace vantu
