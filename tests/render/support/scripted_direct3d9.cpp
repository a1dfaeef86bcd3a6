/*
 * Puts the script between the engine and Direct3D 9. HookDirect3D9 makes one shared object of each
 * kind and hooks its methods; a device made through it passes through DeviceCreation, which hooks
 * the device, whose creation methods in turn hook textures, shaders and buffers. Besides scripted
 * answers, the hooks act out the hardware that the script describes: edited capabilities, another
 * display format, and YUV surfaces. Those are kept in g_memorySurfaces, keyed by the real RGB
 * surface that stands behind each, and are converted into it on unlock.
 */
#include "render/support/image.h"
#include "render/support/scripted_call.h"

namespace vantu {
namespace {

template <auto Method>
constexpr auto& Original = MethodHook<Method>::original;

const ScriptedHardware& Hardware()
{
    return CScriptedDirect3D::Hardware();
}

// A YUV surface as a driver lays it out, in front of a real RGB surface.
class CMemorySurface
{
public:
    // The pitch is wider than any row needs: a width of 64 gives 160 bytes, where a packed row
    // takes 128. The rows leave room for the tallest layout, IMC1 and IMC3: at 64x48 their second
    // chroma plane starts at row 80 and ends before row 104, and there are 128 rows. The format's
    // name is its four bytes as they lie in memory.
    CMemorySurface(D3DFORMAT fourcc, int nWidth, int nHeight)
        : m_fourcc(fourcc), m_strFormat(reinterpret_cast<const char*>(&fourcc), 4), m_nWidth(nWidth),
          m_nHeight(nHeight), m_nPitch(2 * nWidth + 32), m_bytes(size_t(m_nPitch) * (2 * nHeight + 32))
    {}

    D3DLOCKED_RECT Lock(const RECT* pRect)
    {
        // A packed pixel takes 2 bytes, a planar one 1 byte in the luma plane. With a pitch of
        // 160, a rectangle at left 8 and top 4 starts at byte 656 when packed and at 648 when
        // planar.
        return {m_nPitch, &m_bytes[pRect ? pRect->top * m_nPitch + pRect->left * (IsPacked() ? 2 : 1) : 0]};
    }

    void ConvertInto(const D3DLOCKED_RECT& rgb) const
    {
        // Converts the whole surface, even if only a rectangle of it was locked.
        for (int y = 0; y < m_nHeight; ++y) {
            for (int x = 0; x < m_nWidth; ++x)
                reinterpret_cast<Rgb*>(static_cast<uint8_t*>(rgb.pBits) + y * rgb.Pitch)[x] = PixelAt(x, y);
        }
    }

    D3DFORMAT Format() const { return m_fourcc; }

private:
    bool IsPacked() const { return m_strFormat == "YUY2" || m_strFormat == "UYVY"; }

    Rgb PixelAt(int x, int y) const
    {
        if (IsPacked()) {
            // Two neighbouring pixels share four bytes, Y0 U Y1 V in YUY2 and U Y0 V Y1 in UYVY.
            // For x = 5 in row 0 the pair starts at byte 8; YUY2 then has luma at 10 and chroma at
            // 9 and 11, UYVY has luma at 11 and chroma at 8 and 10.
            const uint8_t* pPair = &m_bytes[y * m_nPitch + x / 2 * 4];
            return m_strFormat == "YUY2" ? RgbOfYuv(pPair[x % 2 * 2], pPair[1], pPair[3])
                                         : RgbOfYuv(pPair[x % 2 * 2 + 1], pPair[0], pPair[2]);
        }

        const auto rows16 = [](int nRows) { return (nRows + 15) / 16 * 16; };
        // The default is two chroma planes after the luma, each with half its pitch and half its
        // rows. At 64x48 with a pitch of 160 they start at bytes 7680 and 9600, so pixel (10, 6)
        // finds its chroma at 7925 and 9845.
        int nFirst = m_nHeight * m_nPitch + y / 2 * (m_nPitch / 2) + x / 2;
        int nSecond = nFirst + m_nHeight * m_nPitch / 4;
        if (m_strFormat == "NV12") {
            // NV12 has one chroma plane of full pitch with U and V in turn, so x is rounded down
            // to an even byte: pixel (10, 6) of the same surface reads 8170 and 8171.
            nFirst = (m_nHeight + y / 2) * m_nPitch + x / 2 * 2;
            nSecond = nFirst + 1;
        } else if (m_strFormat.starts_with("IMC")) {
            // The IMC formats keep the full pitch for chroma and start each plane at a multiple of
            // 16 rows. IMC2 and IMC4 put both planes side by side in the halves of a row; IMC1 and
            // IMC3 put the second below the first, at 48 rows high in row 80, since 72 is rounded
            // up.
            nFirst = (rows16(m_nHeight) + y / 2) * m_nPitch + x / 2;
            const bool bSideBySide = m_strFormat == "IMC2" || m_strFormat == "IMC4";
            nSecond = bSideBySide ? nFirst + m_nPitch / 2 : (rows16(m_nHeight * 3 / 2) + y / 2) * m_nPitch + x / 2;
        }
        // RgbOfYuv takes U before V, but these three formats store the V plane first.
        if (m_strFormat == "YV12" || m_strFormat == "IMC1" || m_strFormat == "IMC2")
            std::swap(nFirst, nSecond);
        return RgbOfYuv(m_bytes[y * m_nPitch + x], m_bytes[nFirst], m_bytes[nSecond]);
    }

    D3DFORMAT m_fourcc;
    std::string m_strFormat;
    int m_nWidth;
    int m_nHeight;
    int m_nPitch;
    std::vector<uint8_t> m_bytes;
};

// Only single-threaded tests have any.
std::map<IUnknown*, CMemorySurface> g_memorySurfaces;

HRESULT STDMETHODCALLTYPE LockSurface(IDirect3DSurface9* pSurface, D3DLOCKED_RECT* pLocked, const RECT* pRect,
                                      DWORD dwFlags)
{
    // Surfaces share one table, so ordinary RGB surfaces come through here too once a YUV surface
    // has been made.
    const auto found = g_memorySurfaces.find(pSurface);
    if (found == g_memorySurfaces.end())
        return Original<&IDirect3DSurface9::LockRect>(pSurface, pLocked, pRect, dwFlags);
    *pLocked = found->second.Lock(pRect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE UnlockSurface(IDirect3DSurface9* pSurface)
{
    if (const auto found = g_memorySurfaces.find(pSurface); found != g_memorySurfaces.end()) {
        // The real surface was not locked while the engine wrote its YUV bytes. It is locked only
        // now to take the converted pixels, and the UnlockRect at the end closes this lock; for
        // other surfaces that call closes the engine's own.
        D3DLOCKED_RECT rgb{};
        Original<&IDirect3DSurface9::LockRect>(pSurface, &rgb, nullptr, 0);
        found->second.ConvertInto(rgb);
    }
    return Original<&IDirect3DSurface9::UnlockRect>(pSurface);
}

// A YUV surface describes itself in its own format, as a driver's does.
HRESULT STDMETHODCALLTYPE DescribeSurface(IDirect3DSurface9* pSurface, D3DSURFACE_DESC* pDesc)
{
    if (const auto answer = CScriptedDirect3D::Intercept("GetDesc"))
        return *answer;
    const HRESULT hr = Original<&IDirect3DSurface9::GetDesc>(pSurface, pDesc);
    if (const auto found = g_memorySurfaces.find(pSurface); SUCCEEDED(hr) && found != g_memorySurfaces.end())
        pDesc->Format = found->second.Format();
    return hr;
}

void SurfaceReleased(IDirect3DSurface9* pSurface, ULONG ulLeft)
{
    // The address may be given to a later surface, which would then be taken for a YUV one. The
    // surface is gone by now, so the pointer serves only as a key.
    if (ulLeft == 0 && !g_memorySurfaces.empty())
        g_memorySurfaces.erase(pSurface);
}

HRESULT STDMETHODCALLTYPE CreateSurface(IDirect3DDevice9* pDevice, UINT uWidth, UINT uHeight, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DSurface9** ppSurface, HANDLE* pShared)
{
    // FourCC codes fill all four bytes and so lie far above 0xFF, while plain formats are small
    // numbers, such as 22 for D3DFMT_X8R8G8B8.
    const bool bFourCC = format > 0xFF;
    if (bFourCC && std::ranges::count(Hardware().yuvSurfaces, format) == 0)
        return D3DERR_INVALIDCALL;

    CScriptedDirect3D::EnterDirect3D();
    const HRESULT hr = Original<&IDirect3DDevice9::CreateOffscreenPlainSurface>(
        pDevice, uWidth, uHeight, bFourCC ? D3DFMT_X8R8G8B8 : format, pool, ppSurface, pShared);
    CScriptedDirect3D::LeaveDirect3D();
    // Hooked for every surface, as "GetDesc" can be scripted for RGB ones too.
    if (SUCCEEDED(hr))
        MethodHook<&IDirect3DSurface9::GetDesc>::Install(*ppSurface, DescribeSurface);
    if (SUCCEEDED(hr) && bFourCC) {
        g_memorySurfaces.try_emplace(*ppSurface, format, uWidth, uHeight);
        MethodHook<&IDirect3DSurface9::LockRect>::Install(*ppSurface, LockSurface);
        MethodHook<&IDirect3DSurface9::UnlockRect>::Install(*ppSurface, UnlockSurface);
    }
    return hr;
}

struct LockTexture
{
    static HRESULT Run(IDirect3DTexture9* pTexture, UINT uLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect,
                       DWORD dwFlags)
    {
        const HRESULT hr =
            ScriptedBody<&IDirect3DTexture9::LockRect, "Lock">::Run(pTexture, uLevel, pLocked, pRect, dwFlags);
        // A lock of another level or of a rectangle does not show the whole of level 0, so it is
        // not noted.
        if (SUCCEEDED(hr) && uLevel == 0 && !pRect)
            CScriptedDirect3D::NoteLocked(pTexture, static_cast<uint8_t*>(pLocked->pBits), pLocked->Pitch);
        return hr;
    }
};

HRESULT STDMETHODCALLTYPE UnlockTexture(IDirect3DTexture9* pTexture, UINT uLevel)
{
    D3DSURFACE_DESC desc{};
    // Asks the original, because the hooked GetLevelDesc would use up a step that the test queued
    // for the engine.
    if (uLevel == 0 && SUCCEEDED(Original<&IDirect3DTexture9::GetLevelDesc>(pTexture, 0, &desc)))
        CScriptedDirect3D::NoteUnlocking(pTexture, {int32_t(desc.Width), int32_t(desc.Height)});
    return Original<&IDirect3DTexture9::UnlockRect>(pTexture, uLevel);
}

// Refuses the sizes that the edited capabilities rule out, as such hardware would.
HRESULT STDMETHODCALLTYPE CreateTexture(IDirect3DDevice9* pDevice, UINT uWidth, UINT uHeight, UINT uLevels,
                                        DWORD dwUsage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** ppTexture,
                                        HANDLE* pShared)
{
    if (const auto answer = CScriptedDirect3D::Intercept("CreateTexture"))
        return *answer;

    D3DCAPS9 caps{};
    // Goes through the hook below, so the capabilities are the edited ones.
    pDevice->GetDeviceCaps(&caps);
    const bool bPow2Only =
        (caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
    // n & (n - 1) is 0 only for powers of two: 64 & 63 gives 0, but 96 & 95 gives 64. Sizes are
    // checked this way only without NONPOW2CONDITIONAL, which permits other sizes under
    // conditions.
    if ((bPow2Only && ((uWidth & (uWidth - 1)) || (uHeight & (uHeight - 1)))) ||
        ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && uWidth != uHeight) ||
        ((dwUsage & D3DUSAGE_DYNAMIC) && !(caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES)))
        return D3DERR_INVALIDCALL;

    CScriptedDirect3D::EnterDirect3D();
    const HRESULT hr = Original<&IDirect3DDevice9::CreateTexture>(pDevice, uWidth, uHeight, uLevels, dwUsage, format,
                                                                  pool, ppTexture, pShared);
    CScriptedDirect3D::LeaveDirect3D();
    if (SUCCEEDED(hr)) {
        MethodHook<&IDirect3DTexture9::LockRect>::Install<LockTexture>(*ppTexture);
        MethodHook<&IDirect3DTexture9::UnlockRect>::Install(*ppTexture, UnlockTexture);
        Script<&IDirect3DTexture9::GetLevelDesc, "GetLevelDesc">(*ppTexture);
        ScriptRelease<"ReleaseTexture">(*ppTexture);
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE GetDeviceCaps(IDirect3DDevice9* pDevice, D3DCAPS9* pCaps)
{
    const HRESULT hr = Original<&IDirect3DDevice9::GetDeviceCaps>(pDevice, pCaps);
    if (Hardware().editCaps)
        Hardware().editCaps(*pCaps);
    return hr;
}

void DeviceReleased(IDirect3DDevice9*, ULONG ulLeft)
{
    // Only the last release ends a device, which matches the single +1 in DeviceCreation.
    if (ulLeft == 0)
        CScriptedDirect3D::NoteDevices(-1);
}

// Surfaces are made by calls that the script does not know, and all share one table: one made here stands for them.
void ScriptSurfaceReleases(IDirect3DDevice9* pDevice)
{
    static bool s_bDone = false;
    IDirect3DSurface9* pSurface = nullptr;
    if (std::exchange(s_bDone, true) ||
        FAILED(pDevice->CreateOffscreenPlainSurface(1, 1, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &pSurface, nullptr)))
        return;
    ScriptedRelease<IDirect3DSurface9, "ReleaseSurface", SurfaceReleased>::Install(pSurface);
    CScriptedDirect3D::ReleaseUnscripted(pSurface);
}

// In a window, D3DFMT_UNKNOWN asks for the display's format, which is what the script says it is.
void AsOnTheDisplay(D3DPRESENT_PARAMETERS* pParams)
{
    // A full-screen device or an explicit format is left as asked. If the script names no display
    // format, this writes D3DFMT_UNKNOWN back and Direct3D chooses.
    if (pParams && pParams->Windowed && pParams->BackBufferFormat == D3DFMT_UNKNOWN)
        pParams->BackBufferFormat = Hardware().displayFormat;
}

template <auto Method>
struct ResetOnTheDisplay
{
    template <class I, class... Rest>
    static HRESULT Run(I* pDevice, D3DPRESENT_PARAMETERS* pParams, Rest... rest)
    {
        AsOnTheDisplay(pParams);
        return ScriptedBody<Method, "Reset">::Run(pDevice, pParams, rest...);
    }
};

void HookDevice(IDirect3DDevice9* pDevice)
{
    using D = IDirect3DDevice9;
    ScriptSurfaceReleases(pDevice);
    ScriptedRelease<D, "ReleaseDevice", DeviceReleased>::Install(pDevice);
    MethodHook<&D::GetDeviceCaps>::Install(pDevice, GetDeviceCaps);
    MethodHook<&D::CreateTexture>::Install(pDevice, CreateTexture);
    MethodHook<&D::CreateOffscreenPlainSurface>::Install(pDevice, CreateSurface);
    MethodHook<&D::Reset>::Install<ResetOnTheDisplay<&D::Reset>>(pDevice);
    Script<&D::Present, "Present">(pDevice);
    Script<&D::TestCooperativeLevel, "DeviceState">(pDevice);
    Script<&D::GetBackBuffer, "GetBackBuffer">(pDevice);
    Script<&D::GetRenderTarget, "GetRenderTarget">(pDevice);
    ScriptCreation<&D::CreatePixelShader, "CreateShader", "ReleaseShader", 1>(pDevice);
    ScriptCreation<&D::CreateVertexBuffer, "CreateBuffer", "ReleaseBuffer", 4>(pDevice);
    Script<&D::UpdateTexture, "UpdateTexture">(pDevice);
    Script<&D::DrawPrimitive, "Draw">(pDevice);
    Script<&D::DrawPrimitiveUP, "Draw">(pDevice);
}

void HookDevice(IDirect3DDevice9Ex* pDevice)
{
    // Without the cast this overload would call itself.
    HookDevice(static_cast<IDirect3DDevice9*>(pDevice));
    MethodHook<&IDirect3DDevice9Ex::ResetEx>::Install<ResetOnTheDisplay<&IDirect3DDevice9Ex::ResetEx>>(pDevice);
    Script<&IDirect3DDevice9Ex::PresentEx, "Present">(pDevice);
    Script<&IDirect3DDevice9Ex::CheckDeviceState, "DeviceState">(pDevice);
}

// Both ways to make a device end in its out argument.
template <auto Method>
struct DeviceCreation
{
    template <class... Args>
    static HRESULT Run(Args... args)
    {
        // The object itself is argument 0, so the presentation parameters are number 5 in both
        // CreateDevice and CreateDeviceEx. CreateDeviceEx has a display mode after them, which is
        // why the device is looked up as the last argument.
        AsOnTheDisplay(std::get<5>(std::tie(args...)));
        const HRESULT hr = ScriptedBody<Method, "CreateDevice">::Run(args...);
        if (SUCCEEDED(hr)) {
            // The type of the out argument picks the overload, so an Ex device gets the Ex hooks
            // as well.
            HookDevice(*std::get<sizeof...(args) - 1>(std::tie(args...)));
            CScriptedDirect3D::NoteDevices(+1);
        }
        return hr;
    }
};

template <auto Method>
struct DisplayModeQuery
{
    template <class I, class Mode, class... Rest>
    static HRESULT Run(I* pDirect3D, UINT uAdapter, Mode* pMode, Rest... rest)
    {
        const HRESULT hr = Original<Method>(pDirect3D, uAdapter, pMode, rest...);
        if (Hardware().displayFormat != D3DFMT_UNKNOWN)
            pMode->Format = Hardware().displayFormat;
        return hr;
    }
};

HRESULT STDMETHODCALLTYPE GetIdentifier(IDirect3D9* pDirect3D, UINT uAdapter, DWORD dwFlags,
                                        D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    const HRESULT hr = Original<&IDirect3D9::GetAdapterIdentifier>(pDirect3D, uAdapter, dwFlags, pIdentifier);
    if (!Hardware().strDescription.empty())
        std::strcpy(pIdentifier->Description, Hardware().strDescription.c_str());
    // Runs after the description was replaced, so it has the last word on every field.
    if (Hardware().editIdentifier)
        Hardware().editIdentifier(*pIdentifier);
    return hr;
}

// Making one costs Wine a quarter of a second, so all tests share one object of each kind.
IDirect3D9* g_pDirect3D = nullptr;
IDirect3D9Ex* g_pDirect3DEx = nullptr;

IDirect3D9* WINAPI SharedDirect3D(UINT)
{
    // The caller gets a reference of its own, so its Release leaves the shared object alive.
    g_pDirect3D->AddRef();
    return g_pDirect3D;
}

HRESULT WINAPI SharedDirect3DEx(UINT, IDirect3D9Ex** ppDirect3D)
{
    (*ppDirect3D = g_pDirect3DEx)->AddRef();
    return S_OK;
}

// Wine serves both kinds from one table.
void HookLibrary(IDirect3D9Ex* pDirect3D)
{
    using Ex = IDirect3D9Ex;
    MethodHook<&IDirect3D9::GetAdapterIdentifier>::Install(pDirect3D, GetIdentifier);
    MethodHook<&IDirect3D9::CreateDevice>::Install<DeviceCreation<&IDirect3D9::CreateDevice>>(pDirect3D);
    MethodHook<&Ex::CreateDeviceEx>::Install<DeviceCreation<&Ex::CreateDeviceEx>>(pDirect3D);
    MethodHook<&IDirect3D9::GetAdapterDisplayMode>::Install<DisplayModeQuery<&IDirect3D9::GetAdapterDisplayMode>>(
        pDirect3D);
    MethodHook<&Ex::GetAdapterDisplayModeEx>::Install<DisplayModeQuery<&Ex::GetAdapterDisplayModeEx>>(pDirect3D);
    Script<&IDirect3D9::CheckDeviceFormat, "CheckDeviceFormat">(pDirect3D);
    ScriptRelease<"ReleaseDirect3D">(static_cast<IDirect3D9*>(pDirect3D));
}

} // namespace

void CScriptedDirect3D::HookDirect3D9()
{
    // Only the first script makes the objects, and it must do so before the two assignments below:
    // SharedDirect3D would otherwise be asked for an object that does not exist yet.
    if (!g_pDirect3D) {
        g_pDirect3D = m_d3d9->Direct3DCreate9(D3D_SDK_VERSION);
        m_d3d9->Direct3DCreate9Ex(D3D_SDK_VERSION, &g_pDirect3DEx);
        HookLibrary(g_pDirect3DEx);
    }
    m_d3d9->Direct3DCreate9 = SharedDirect3D;
    m_d3d9->Direct3DCreate9Ex = SharedDirect3DEx;
}

} // namespace vantu
