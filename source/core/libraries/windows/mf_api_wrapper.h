/*
 * Binds Media Foundation functions at run time: a class inherits a table of typed pointers and
 * holds the three system libraries, so callers use its members as they would the API itself.
 */
#pragma once

#include "core/libraries/library_wrapper.h"

#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

namespace vantu {

struct MediaFoundationEntryPoints
{
    // decltype takes only the function's type and imports nothing; the :: is needed because the
    // member has the same name.
    decltype(&::MFStartup) MFStartup = nullptr;
    decltype(&::MFShutdown) MFShutdown = nullptr;
    decltype(&::MFCreateAttributes) MFCreateAttributes = nullptr;
    // Written out by hand, so no declaration checks it: the parameters and WINAPI must match the
    // exported function.
    HRESULT(WINAPI* MFCreateDeviceSourceActivate)(IMFAttributes* pAttributes, IMFActivate** ppActivate) = nullptr;
    decltype(&::MFCreateSourceReaderFromMediaSource) MFCreateSourceReaderFromMediaSource = nullptr;
    decltype(&::MFEnumDeviceSources) MFEnumDeviceSources = nullptr;
    decltype(&::MFCreateMediaType) MFCreateMediaType = nullptr;
};

// Media Foundation, started for as long as it is loaded.
class CMFAPIWrapper : public MediaFoundationEntryPoints
{
public:
    static constexpr const char* kName = "CMFAPIWrapper";
    static constexpr bool kKept = true;

    [[nodiscard]] bool Init();
    void Uninit();

private:
    [[nodiscard]] bool ResolveAll();

    CSystemLibrary m_platform{kName, "mfplat.dll"};
    CSystemLibrary m_sources{kName, "mf.dll"};
    CSystemLibrary m_reader{kName, "mfreadwrite.dll"};
    bool m_bStarted = false;
};

} // namespace vantu
