/*
 * Keeps what a test has scripted for each call name: a queue of steps, an action to run first and
 * a count. Tests fill the queues; the hooks come in through the static functions, find the script
 * in g_pScript and take one step per call in Next. Without a script, Next yields an empty step and
 * the call goes through. The queues, counts and kept textures are guarded by m_cs, while hardware
 * is read without it.
 */
#include "render/support/scripted_direct3d.h"

#include "core/os/system.h"
#include "core/os/windows/text.h"
#include "render/support/hooks.h"

#include <gtest/gtest.h>

#include <atomic>

namespace vantu {
namespace {

// Set last in the constructor and cleared first in the destructor, so the hooks find null while a
// script is being built or torn down.
std::atomic<CScriptedDirect3D*> g_pScript = nullptr;
// Releases that are under way on this thread.
thread_local int t_nReleaseDepth = 0;

decltype(&GetPrivateProfileStringW) g_pfnGetPrivateProfileString = nullptr;
decltype(&GetSystemMetrics) g_pfnGetSystemMetrics = nullptr;
decltype(&MonitorFromRect) g_pfnMonitorFromRect = nullptr;

std::string PrivateSettingsPath()
{
    return TemporaryFolder() + "vantu_" + std::to_string(GetCurrentProcessId()) + ".ini";
}

int WINAPI ScriptedSystemMetrics(int nIndex)
{
    // Only a claimed remote session is made up. When bRemoteSession is false the system's own
    // answer stands, even if that is not 0.
    return nIndex == SM_REMOTESESSION && CScriptedDirect3D::Hardware().bRemoteSession ? 1
                                                                                      : g_pfnGetSystemMetrics(nIndex);
}

HMONITOR WINAPI ScriptedMonitorFromRect(LPCRECT pRect, DWORD dwFlags)
{
    constexpr uintptr_t kOtherMonitor = 0x7777;
    return CScriptedDirect3D::Hardware().bOnOtherMonitor ? reinterpret_cast<HMONITOR>(kOtherMonitor)
                                                         : g_pfnMonitorFromRect(pRect, dwFlags);
}

template <class Function>
void HookImport(const char* szName, Function pfnReplacement, Function& pfnOriginal)
{
    if (void* pPrevious = ReplaceImport(szName, reinterpret_cast<void*>(pfnReplacement)))
        pfnOriginal = reinterpret_cast<Function>(pPrevious);
}

} // namespace

const char* NameOf(BackEnd backEnd)
{
    constexpr const char* kNames[] = {"GDI", "Direct3D9", "Direct3D9Ex", "Direct3D11"};
    return kNames[size_t(backEnd)];
}

CScriptedDirect3D::CScriptedDirect3D(BackEnd backEnd)
{
    EXPECT_TRUE(m_d3d9.Rob());
    EXPECT_TRUE(m_d3d11.Rob());
    EXPECT_TRUE(m_dxgi.Rob());
    HookSystem();
    HookDirect3D9();
    HookDirect3D11();
    // Read after HookDirect3D9 has put the shared object's function there, so this is the one that
    // Choose and the destructor bring back.
    m_pfnCreate9Ex = m_d3d9->Direct3DCreate9Ex;
    Choose(backEnd);
    g_pScript = this;
}

CScriptedDirect3D::~CScriptedDirect3D()
{
    g_pScript = nullptr;
    // Choose may have left null here.
    m_d3d9->Direct3DCreate9Ex = m_pfnCreate9Ex;
    DeleteFileW(ToUtf16(PrivateSettingsPath().c_str()).c_str());
}

// The libraries stay loaded from here on: the hooks in their tables outlive every script.
void CScriptedDirect3D::HookSystem()
{
    for (const wchar_t* szLibrary : {L"d3d9.dll", L"d3d11.dll", L"dxgi.dll"})
        LoadLibraryW(szLibrary);
    HookImport("GetPrivateProfileStringW", ReadSetting, g_pfnGetPrivateProfileString);
    HookImport("GetSystemMetrics", ScriptedSystemMetrics, g_pfnGetSystemMetrics);
    HookImport("MonitorFromRect", ScriptedMonitorFromRect, g_pfnMonitorFromRect);
}

void CScriptedDirect3D::Choose(BackEnd backEnd)
{
    // The missing entry point is all that tells the two Direct3D 9 kinds apart, as both get the
    // same settings text. The other kinds put the pointer back, so Choose can be called again on
    // the same script.
    m_d3d9->Direct3DCreate9Ex = backEnd == BackEnd::kDirect3D9 ? nullptr : m_pfnCreate9Ex;
    WriteSettings(backEnd == BackEnd::kGdi          ? "[render]\nmethod=gdi\n"
                  : backEnd == BackEnd::kDirect3D11 ? "[render]\nd3dapi=11\n"
                                                    : "");
}

void CScriptedDirect3D::WriteSettings(const char* szText)
{
    EXPECT_TRUE(WriteWholeFile(PrivateSettingsPath(), {reinterpret_cast<const uint8_t*>(szText), std::strlen(szText)}));
}

DWORD WINAPI CScriptedDirect3D::ReadSetting(LPCWSTR szSection, LPCWSTR szKey, LPCWSTR szDefault, LPWSTR szValue,
                                            DWORD dwSize, LPCWSTR szPath)
{
    std::wstring strPath = szPath;
    if (CScriptedDirect3D* pScript = g_pScript) {
        const CAutoLock lock(pScript->m_cs);
        // The exchange keeps the path that was asked for, of which only the latest is remembered,
        // and sends the read below to the private file.
        pScript->m_strSettingsPath = std::exchange(strPath, ToUtf16(PrivateSettingsPath().c_str()));
    }
    return g_pfnGetPrivateProfileString(szSection, szKey, szDefault, szValue, dwSize, strPath.c_str());
}

std::wstring CScriptedDirect3D::SettingsPathAskedFor() const
{
    const CAutoLock lock(m_cs);
    return m_strSettingsPath;
}

void CScriptedDirect3D::Answer(const std::string& strCall, HRESULT hr, size_t nTimes)
{
    const CAutoLock lock(m_cs);
    std::fill_n(std::back_inserter(m_calls[strCall].steps), nTimes, Step{hr});
}

std::string CScriptedDirect3D::ReleaseFaultTrace(const std::string& strOperation)
{
    return "Vantu::" + strOperation + "() " + kAnyReleaseFault + " f[";
}

void CScriptedDirect3D::Fault(const std::string& strCall)
{
    const CAutoLock lock(m_cs);
    m_calls[strCall].steps.push_back({.bFault = true});
}

void CScriptedDirect3D::Pass(const std::string& strCall, size_t nTimes)
{
    const CAutoLock lock(m_cs);
    // An empty step merely uses up one call: Pass("Present", 2) and then Answer("Present", hr) let
    // two calls through, give hr to the third and let the fourth through.
    std::fill_n(std::back_inserter(m_calls[strCall].steps), nTimes, Step{});
}

void CScriptedDirect3D::Clear(const std::string& strCall)
{
    const CAutoLock lock(m_cs);
    m_calls[strCall].steps.clear();
}

void CScriptedDirect3D::Before(const std::string& strCall, std::function<void()> action)
{
    const CAutoLock lock(m_cs);
    m_calls[strCall].before = std::move(action);
}

size_t CScriptedDirect3D::Calls(const std::string& strCall) const
{
    const CAutoLock lock(m_cs);
    const auto found = m_calls.find(strCall);
    return found == m_calls.end() ? 0 : found->second.nCalls;
}

size_t CScriptedDirect3D::LiveDevices() const
{
    const CAutoLock lock(m_cs);
    return m_nLiveDevices;
}

bool CScriptedDirect3D::DeviceChangedOnOtherThread() const
{
    const CAutoLock lock(m_cs);
    return m_bChangedOnOtherThread;
}

std::optional<HRESULT> CScriptedDirect3D::Intercept(const char* szCall)
{
    // A change of 0 leaves the count of devices alone but still checks which thread resets.
    if (std::strcmp(szCall, "Reset") == 0)
        NoteDevices(0);
    const Step step = Next(szCall);
    // Next has let go of m_cs by now, so the exception cannot leave it held.
    if (step.bFault)
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    return step.answer;
}

bool CScriptedDirect3D::FaultsAfter(const char* szCall)
{
    // This uses up a step too. An HRESULT queued for such a call is dropped, since only bFault is
    // looked at.
    return Next(szCall).bFault;
}

bool CScriptedDirect3D::EnterDirect3D()
{
    return t_nReleaseDepth++ == 0;
}

void CScriptedDirect3D::LeaveDirect3D()
{
    --t_nReleaseDepth;
}

void CScriptedDirect3D::ReleaseUnscripted(IUnknown* pObject)
{
    EnterDirect3D();
    pObject->Release();
    LeaveDirect3D();
}

CScriptedDirect3D::Step CScriptedDirect3D::Next(const char* szCall)
{
    CScriptedDirect3D* pScript = g_pScript;
    if (!pScript)
        return {};

    Step step;
    {
        const CAutoLock lock(pScript->m_cs);
        // Makes the entry for a name that no test mentioned, so its calls are counted as well. The
        // reference stays good while the lock is released below, as a map does not move its
        // entries and none are erased.
        CallScript& call = pScript->m_calls[szCall];
        ++call.nCalls;
        if (!call.steps.empty()) {
            step = call.steps.front();
            call.steps.pop_front();
        }
        // The action is a copy and runs without the lock, so it may queue steps or replace itself
        // without holding up other threads. This call's step is already taken: an Answer from
        // inside the action applies to the next call.
        if (const std::function<void()> before = call.before) {
            const CAutoUnlock unlock(pScript->m_cs);
            before();
        }
    }
    return step;
}

const ScriptedHardware& CScriptedDirect3D::Hardware()
{
    static const ScriptedHardware kAsItIs;
    const CScriptedDirect3D* pScript = g_pScript;
    return pScript ? pScript->hardware : kAsItIs;
}

void CScriptedDirect3D::KeepWrittenTextures()
{
    const CAutoLock lock(m_cs);
    m_bKeepWrites = true;
}

std::vector<WrittenTexture> CScriptedDirect3D::TakeWrittenTextures()
{
    const CAutoLock lock(m_cs);
    return std::exchange(m_written, {});
}

void CScriptedDirect3D::NoteLocked(const void* pTexture, uint8_t* pBits, int32_t lPitch)
{
    if (CScriptedDirect3D* pScript = g_pScript) {
        const CAutoLock lock(pScript->m_cs);
        if (pScript->m_bKeepWrites && pBits)
            pScript->m_locked[pTexture] = {pBits, lPitch};
    }
}

void CScriptedDirect3D::NoteUnlocking(const void* pTexture, VantuSize size)
{
    CScriptedDirect3D* pScript = g_pScript;
    if (!pScript)
        return;
    const CAutoLock lock(pScript->m_cs);
    const auto found = pScript->m_locked.find(pTexture);
    if (found == pScript->m_locked.end())
        return;
    const auto [pBits, lPitch] = found->second;
    pScript->m_locked.erase(found);
    // The bits are readable only until the real unlock, so the hooks must call this before it.
    // Whole rows are copied with their padding: a pitch of 256 and a height of 64 give 16384
    // bytes.
    pScript->m_written.push_back({size, lPitch, {pBits, pBits + size_t(lPitch) * size_t(size.height)}});
}

void CScriptedDirect3D::NoteDevices(int nChange)
{
    if (CScriptedDirect3D* pScript = g_pScript) {
        const CAutoLock lock(pScript->m_cs);
        pScript->m_nLiveDevices += nChange;
        pScript->m_bChangedOnOtherThread |= GetCurrentThreadId() != pScript->m_dwThreadId;
    }
}

} // namespace vantu
