/*
 * Questions a Direct3D 9 device about what it can do and settles whether the pixel shader path can
 * be used. The checks cover filter caps, texture and render target formats and YUV surfaces, while
 * PrepareProgrammable also creates shaders in the set its caller owns. Helpers trace under the
 * operation their caller opened, so a failure is logged where it is found and then passed up as a
 * bool or HRESULT. Nothing is remembered here between calls.
 */
#include "windows/render_d3d9/capabilities.h"

#include "windows/direct3d/surface_formats.h"

#include <algorithm>
#include <string>

namespace vantu {
namespace {

using enum D3d9Shader;

constexpr D3d9Shader kModel2Shaders[] = {kCopy, kRGB, kYUV420, kYUY2, kUYVY, kNV12};
constexpr D3d9Shader kCustomBltShaders[] = {kCustomBlt};

constexpr D3DFORMAT kPeekedRoots[] = {FourCC("I420"), FourCC("YV12"), FourCC("YUY2"), FourCC("UYVY"), FourCC("NV12")};

HRESULT CheckOneFormat(const CD3d9Device& device, DWORD dwUsage, D3DFORMAT format, const char* szUsage,
                       const COperationTrace& trace)
{
    // Compared with S_OK further down, not with FAILED: for generated mip maps Direct3D can answer
    // D3DOK_NOAUTOGEN, a success code that still means no mip maps. That case is traced as a
    // "warning" and the code is returned unchanged.
    const HRESULT hr = device.CheckTextureFormat(dwUsage, format);
    const bool bOptional = dwUsage & D3DUSAGE_AUTOGENMIPMAP;
    if (hr != S_OK) {
        trace.At(bOptional ? kTraceWarning : kTraceError,
                 ", CheckDeviceFormat%s %s! errorcode = 0x%x,AdapterFormat = %d,CheckFormat = %d.", szUsage,
                 bOptional && SUCCEEDED(hr) ? "warning" : "failed", TraceCode(hr), device.BackBufferFormat(), format);
    }
    return hr;
}

bool CreateShaders(const CD3d9Device& device, std::span<const D3d9Shader> wanted, bool bNamed, CD3d9Shaders& shaders,
                   const COperationTrace& trace)
{
    // Stops at the first shader that fails and leaves the earlier ones in the set;
    // PrepareProgrammable frees them. A shader whose creation raised an exception counts as failed
    // too.
    return std::ranges::all_of(wanted, [&](D3d9Shader shader) {
        const std::string strName = bNamed ? CD3d9Shaders::NameOf(shader) : "";
        const CallResult result = shaders.SafeCreatePixelShader(device, shader);
        if (result.bFaulted)
            return trace.Error(" SafeCreatePixelShader(%s) occur an exception!", strName.c_str());
        return trace.Check(result.hr, ("SafeCreatePixelShader" + (bNamed ? '(' + strName + ')' : "")).c_str());
    });
}

// A device without model 3.0 simply does without these.
bool CreateModel3Shaders(const CD3d9Device& device, std::span<const D3d9Shader> wanted, CD3d9Shaders& shaders,
                         const COperationTrace& trace)
{
    if (device.HasPixelShaderModel(3))
        return CreateShaders(device, wanted, true, shaders, trace);
    // The missing shaders stay uncreated although the result is true, so users must test a slot
    // before drawing with it, as CD3d9Compositor::DrawRaw2 does with kCustomBlt.
    trace.Warning(", m_d3d9DeviceCaps.PixelShaderVersion < D3DPS_VERSION(3,0).");
    return true;
}

} // namespace

bool TestCapabilities(const CD3d9Device& device, const TraceOwner& owner)
{
    const D3DCAPS9& caps = device.Caps();
    const auto has = [&](DWORD dwBit, const char* szBit, TraceLevel level) {
        if (!dwBit)
            owner("TestCapabilities").At(level, ", not has %s.", szBit);
        return dwBit != 0;
    };
    // Linear minification and magnification are required, and without either the device is
    // refused. The mip map caps below only cause warnings, so their results are dropped.
    if (!has(caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR, "D3DPTFILTERCAPS_MINFLINEAR", kTraceError) ||
        !has(caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR, "D3DPTFILTERCAPS_MAGFLINEAR", kTraceError))
        return false;

    has(caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP, "D3DCAPS2_CANAUTOGENMIPMAP", kTraceWarning);
    has(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP, "D3DPTEXTURECAPS_MIPMAP", kTraceWarning);
    has(caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR, "D3DPTFILTERCAPS_MIPFLINEAR", kTraceWarning);
    return true;
}

HRESULT CheckFormat(const CD3d9Device& device, bool bMipMaps, const TraceOwner& owner)
{
    const COperationTrace trace = owner("CheckFormat");
    // Each check runs only if the one before gave exactly S_OK, so the returned code belongs to
    // the first format that fell short. The last one can be a success code other than S_OK, which
    // SUCCEEDED accepts and a comparison with S_OK does not.
    HRESULT hr = CheckOneFormat(device, 0, D3DFMT_A8R8G8B8, "", trace);
    if (hr == S_OK)
        hr = CheckOneFormat(device, 0, D3DFMT_X8R8G8B8, "", trace);
    if (hr == S_OK)
        hr = CheckOneFormat(device, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, "(RT)", trace);
    if (hr == S_OK && bMipMaps)
        hr =
            CheckOneFormat(device, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8, "(RT|AGMM)", trace);
    return hr;
}

void PeekSupportedFourCC(const CD3d9Device& device, const TraceOwner& owner)
{
    const COperationTrace trace = owner("PeekSupportedFourCC");
    const UINT uAdapter = device.Adapter();
    const D3DDEVTYPE type = device.Caps().DeviceType;
    const D3DFORMAT target = device.BackBufferFormat();
    trace.Info(", uAdapter = %d, DeviceType = %d, TargetFormat = %d.", uAdapter, type, target);

    // Holding the format in a surface is not enough: the driver must also convert it to the back
    // buffer's format.
    const auto isSupported = [&](D3DFORMAT fourcc) {
        return device.Direct3D()->CheckDeviceFormat(uAdapter, type, target, 0, D3DRTYPE_SURFACE, fourcc) == S_OK &&
               device.Direct3D()->CheckDeviceFormatConversion(uAdapter, type, fourcc, target) == S_OK;
    };
    for (const D3DFORMAT root : kPeekedRoots) {
        // One usable compatible code is enough, and the root is then traced once, however many of
        // them match.
        if (std::ranges::any_of(GetCompatibleFourCCs(root), isSupported))
            trace.Info(", supported surface with pixel format. (%s).", TextOf(root).sz);
    }
}

bool PrepareProgrammable(const CD3d9Device& device, const RenderObjectOptions& options, CD3d9Shaders& shaders,
                         const TraceOwner& owner)
{
    const COperationTrace trace = owner("PrepareProgrammable");
    if (!device.HasPixelShaderModel(2)) {
        trace.Warning(", unsupport ps 2.0.");
        return false;
    }

    // The order matters: the cheap L8 check comes first, and the optional shaders are tried only
    // once the model 2.0 set exists. With bDCC set on a device that has only model 2.0, the DCC
    // line still yields true and the programmable path is kept.
    if (CheckOneFormat(device, 0, D3DFMT_L8, "", trace) == S_OK &&
        CreateShaders(device, kModel2Shaders, false, shaders, trace) &&
        (!options.bCustomBlt || CreateModel3Shaders(device, kCustomBltShaders, shaders, trace)) &&
        (!options.bDCC || CreateModel3Shaders(device, kD3d9DccShaders, shaders, trace)))
        return true;
    // Releases whatever was created before the failing step, so that a false result leaves no
    // half-filled set behind.
    shaders.Free("Vantu::CRenderObject_Direct3D9::FreeProgrammable");
    return false;
}

} // namespace vantu
