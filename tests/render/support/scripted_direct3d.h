#pragma once

#include "core/global_share.h"
#include "core/libraries/windows/direct3d_wrappers.h"
#include "core/os/lock.h"
#include "vantu/base.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantu {

enum class BackEnd
{
    kGdi,
    kDirect3D9,
    kDirect3D9Ex,
    kDirect3D11,
};

constexpr BackEnd kAllBackEnds[] = {BackEnd::kGdi, BackEnd::kDirect3D9, BackEnd::kDirect3D9Ex, BackEnd::kDirect3D11};

// "GDI", "Direct3D9", "Direct3D9Ex" or "Direct3D11".
const char* NameOf(BackEnd backEnd);

// What the graphics hardware and the system claim to be. Set it before the device is made.
struct ScriptedHardware
{
    std::function<void(D3DCAPS9&)> editCaps;
    std::function<void(D3DADAPTER_IDENTIFIER9&)> editIdentifier;
    std::string strDescription; // Of the adapter, for both Direct3D 9 and DXGI.
    D3DFORMAT displayFormat = D3DFMT_UNKNOWN;
    // The only FourCC surfaces that can be made. They live in memory and are converted to RGB when unlocked.
    std::vector<D3DFORMAT> yuvSurfaces;
    bool bRemoteSession = false;
    bool bOnOtherMonitor = false; // Every window seems to lie on a monitor of its own that no adapter drives.

    // For editCaps.
    static void WithoutPixelShaders(D3DCAPS9& caps) { caps.PixelShaderVersion = D3DPS_VERSION(1, 4); }
    static void WithoutModel3(D3DCAPS9& caps) { caps.PixelShaderVersion = D3DPS_VERSION(2, 0); }
    static void WithoutDynamicTextures(D3DCAPS9& caps) { caps.Caps2 &= ~D3DCAPS2_DYNAMICTEXTURES; }
    static void WithPow2Textures(D3DCAPS9& caps)
    {
        caps.TextureCaps = (caps.TextureCaps | D3DPTEXTURECAPS_POW2) & ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    }
};

// What the engine left in level 0 of a texture when it unlocked it, after it had locked all of it.
struct WrittenTexture
{
    VantuSize size;
    int32_t lPitch = 0;
    std::vector<uint8_t> bytes; // lPitch x height.

    const uint8_t* Row(int32_t y) const { return &bytes[size_t(y) * size_t(lPitch)]; }
};

// Stands between the engine that is linked into the test and the real Direct3D, to bring about what Wine's never does.
// Make one after GContent::Init and destroy it before Uninit. Calls go through unless the script says otherwise.
//
// The calls that it knows, with the Ex and Direct3D 11 twins under the same names: CheckDeviceFormat, CreateDevice,
// Reset (ResizeBuffers too), Present, DeviceState (TestCooperativeLevel, CheckDeviceState, a test present),
// GetBackBuffer, GetRenderTarget (Direct3D 9), CreateTexture, GetDesc (of an offscreen surface), GetLevelDesc (of a
// Direct3D 9 texture), CreateShader,
// CreateBuffer (vertex and constant), Lock (of a texture, and Map), UpdateTexture and Draw; and the releases below.
class CScriptedDirect3D
{
public:
    explicit CScriptedDirect3D(BackEnd backEnd = BackEnd::kDirect3D9Ex);
    ~CScriptedDirect3D();

    // Writes the settings file, and hides Direct3DCreate9Ex for plain Direct3D 9.
    void Choose(BackEnd backEnd);
    // The engine's reads of vantu.ini are led to a private file, since test programs run side by side in one folder.
    void WriteSettings(const char* szText);
    std::wstring SettingsPathAskedFor() const;

    // The next calls of that name are not made; they give hr, or crash. Both add to a queue, which Clear empties. A
    // release ("ReleaseDevice", "ReleaseContext", "ReleaseSwapChain", "ReleaseTexture", "ReleaseSurface",
    // "ReleaseShader", "ReleaseBuffer", "ReleaseView", "ReleaseDirect3D") crashes only after it was made.
    void Answer(const std::string& strCall, HRESULT hr, size_t nTimes = 1);
    void Fault(const std::string& strCall);
    // What the engine traces for a release that crashed, in the operation named "Class::Operation", and for any.
    static std::string ReleaseFaultTrace(const std::string& strOperation);
    static constexpr const char* kAnyReleaseFault = "SafeRelease() occur an exception!";
    // Lets that many calls through before what is queued next.
    void Pass(const std::string& strCall, size_t nTimes);
    void Clear(const std::string& strCall);
    // Runs before every call of that name, on its thread.
    void Before(const std::string& strCall, std::function<void()> action);

    size_t Calls(const std::string& strCall) const;
    // A device lives as long as anything that was made on it.
    size_t LiveDevices() const;
    // Whether a device was ever made, reset or destroyed on another thread than the one that made this object.
    bool DeviceChangedOnOtherThread() const;
    // From now on, what the engine writes into textures (Direct3D 9 LockRect, Direct3D 11 Map) is kept, in the order
    // of the unlocks, until it is taken.
    void KeepWrittenTextures();
    std::vector<WrittenTexture> TakeWrittenTextures();

    ScriptedHardware hardware;

    // For the hooks. Without a script, there is no answer and the hardware is as it is.
    static std::optional<HRESULT> Intercept(const char* szCall);
    // For a call that cannot fail, only crash: whether it is to crash once it was made.
    static bool FaultsAfter(const char* szCall);
    // Around a call into Direct3D: whether it is the outermost of its thread, and so made by the engine. Those that
    // Direct3D makes inside one are its own.
    static bool EnterDirect3D();
    static void LeaveDirect3D();
    // A release that the script leaves alone, for the hooks' own objects.
    static void ReleaseUnscripted(IUnknown* pObject);
    static const ScriptedHardware& Hardware();
    static void NoteDevices(int nChange);
    // Around the engine's writes into a whole texture, for KeepWrittenTextures.
    static void NoteLocked(const void* pTexture, uint8_t* pBits, int32_t lPitch);
    static void NoteUnlocking(const void* pTexture, VantuSize size);

private:
    struct Step
    {
        std::optional<HRESULT> answer;
        bool bFault = false;
    };

    struct CallScript
    {
        std::deque<Step> steps;
        std::function<void()> before;
        size_t nCalls = 0;
    };

    static Step Next(const char* szCall);

    void HookSystem();
    void HookDirect3D9();
    void HookDirect3D11();
    static DWORD WINAPI ReadSetting(LPCWSTR szSection, LPCWSTR szKey, LPCWSTR szDefault, LPWSTR szValue, DWORD dwSize,
                                    LPCWSTR szPath);

    const DWORD m_dwThreadId = GetCurrentThreadId();
    CSharedService<CD3d9Wrapper> m_d3d9;
    CSharedService<CD3d11Wrapper> m_d3d11;
    CSharedService<CDXGIWrapper> m_dxgi;
    decltype(&Direct3DCreate9Ex) m_pfnCreate9Ex;

    CCriticalSection m_cs;
    std::map<std::string, CallScript> m_calls;
    std::wstring m_strSettingsPath;
    int m_nLiveDevices = 0;
    bool m_bChangedOnOtherThread = false;
    bool m_bKeepWrites = false;
    std::map<const void*, std::pair<uint8_t*, int32_t>> m_locked; // Bits and pitch, by texture.
    std::vector<WrittenTexture> m_written;
};

} // namespace vantu
