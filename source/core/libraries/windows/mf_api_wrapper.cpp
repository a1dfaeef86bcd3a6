#include "core/libraries/windows/mf_api_wrapper.h"

#include "core/os/windows/com_ptr.h"

namespace vantu {
namespace {

constexpr uint32_t kMediaFoundationVersion = 0x20070; // Windows 7.
constexpr const char* kLibraries[] = {"mfplat.dll", "mf.dll", "mfreadwrite.dll"};

// Media Foundation finishes work on its own threads after its objects are released, and MFShutdown does not wait while
// such work holds the platform. So its libraries stay in the process once loaded, although Uninit lets go of them.
void KeepLoaded()
{
    for (const char* szName : kLibraries) {
        HMODULE hModule = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, szName, &hModule);
    }
}

} // namespace

bool CMFAPIWrapper::Init()
{
    if (!m_platform.Load() || !m_sources.Load() || !m_reader.Load() || !ResolveAll())
        return false;
    KeepLoaded();

    const HRESULT hr = MFStartup(kMediaFoundationVersion, MFSTARTUP_LITE);
    m_bStarted = SUCCEEDED(hr);
    if (!m_bStarted)
        TraceObj(kTraceError, this, "CMFAPIWrapper::Init() MFStartup(%u) failed! hr = 0x%x.", kMediaFoundationVersion,
                 TraceCode(hr));
    return m_bStarted;
}

bool CMFAPIWrapper::ResolveAll()
{
    return m_platform.Resolve("MFStartup", MFStartup) && m_platform.Resolve("MFShutdown", MFShutdown) &&
           m_platform.Resolve("MFCreateAttributes", MFCreateAttributes) &&
           m_sources.Resolve("MFCreateDeviceSourceActivate", MFCreateDeviceSourceActivate) &&
           m_reader.Resolve("MFCreateSourceReaderFromMediaSource", MFCreateSourceReaderFromMediaSource) &&
           m_sources.Resolve("MFEnumDeviceSources", MFEnumDeviceSources) &&
           m_platform.Resolve("MFCreateMediaType", MFCreateMediaType);
}

void CMFAPIWrapper::Uninit()
{
    if (std::exchange(m_bStarted, false))
        MFShutdown();
    m_reader.Free();
    m_sources.Free();
    m_platform.Free();
    Forget<MediaFoundationEntryPoints>(*this);
}

} // namespace vantu
