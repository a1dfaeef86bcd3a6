#pragma once

#include <dshow.h>

#include <optional>
#include <string>
#include <vector>

#include "capture/call_site.h"
#include "capture/device/special_format_devices.h"
#include "core/component.h"
#include "core/os/lock.h"
#include "core/os/windows/com_ptr.h"

namespace vantu {

// Finds a camera again through the other framework. It comes from above, because it knows both.
using DeviceConverter = bool (*)(IVideoCapDevice* pDevice, const uint32_t* pulFramework, IVideoCapDevice** ppDevice);

// Hands text to the host as UTF-8, in the way that IVideoCapDevice describes.
[[nodiscard]] KvResult CopyNameOut(const TraceSite& site, const wchar_t* szText, char* szName, uint32_t* pulLen);

// What the DirectShow and the Media Foundation view of a camera share. Names and capabilities are read on first use,
// under the lock, and never change once they have been read.
class CVideoCapDeviceBase : public CComponent<IVideoCapDevice, IVideoCapDeviceWin>
{
public:
    KvResult GetReadableName(char* szName, uint32_t* pulLen) override;
    KvResult GetCapabilities(uint32_t ulIndex, VideoCapCapability* pCapability) override;
    KvResult GetUniqueString(char* szName, uint32_t* pulLen) override;
    KvResult IsItMe(const wchar_t* szDevicePath) override;
    KvResult CanShowProperties() override;
    KvResult ShowProperties(const char* szCaption, uint32_t ulReserved, WindowHandle hParent) override;
    KvResult GetCameraLevel(uint32_t* pulLevel) override;
    KvResult GetUsbVidPid(uint32_t* pulVid, uint32_t* pulPid) override;
    KvResult GetReservedValue(uint32_t* pulValue) override
    {
        return StoreResult(Site("GetReservedValue"), 0, pulValue);
    }
    KvResult GetDeviceFramework(uint32_t* pulFramework) override
    {
        return StoreResult(Site("GetDeviceFramework"), m_traits.ulFramework, pulFramework);
    }
    KvResult ConvertToDevice(const uint32_t* pulFramework, IVideoCapDevice** ppDevice) override;

    // Null when the text cannot be read.
    const wchar_t* GetFriendlyName_i();
    const wchar_t* GetUnique_i();
    DeviceIdentity Identity();

    // A new instance of the camera's DirectShow filter, or null.
    ComPtr<IBaseFilter> GenerateBaseFilter();

protected:
    struct Traits
    {
        const char* szClass;
        uint32_t ulFramework;
        // The failure of each step that the two frameworks name differently.
        const char* szNameFailure;
        const char* szUniqueFailure;
        const char* szMonikerFailure;
    };

    explicit CVideoCapDeviceBase(const Traits& traits) : m_traits(traits) {}

    virtual std::optional<std::wstring> FillFriendlyName() = 0;
    virtual std::optional<std::wstring> FillUnique() = 0;
    virtual ComPtr<IMoniker> GetMoniker() = 0;
    // Asks the camera and fills m_vectorCapa; called under the lock.
    [[nodiscard]] virtual bool ReadCapabilities() VANTU_REQUIRES(m_cs) = 0;

    CallSite Site(const char* szOperation) const { return {this, m_traits.szClass, szOperation}; }
    void FinishInit(DeviceConverter convert);

    // What a capturer should ask the camera for. With neither a failure nor a format the camera keeps its own.
    struct FormatRequest
    {
        bool bPossible = true;
        std::optional<VideoFormat> format = {};
        float fFramesPerSecond = 0;
    };
    FormatRequest ResolveRequest(const VideoFormat* pFormat, float fFramesPerSecond) VANTU_REQUIRES(m_cs);

    CCriticalSection m_cs;
    std::vector<VideoCapCapability> m_vectorCapa VANTU_GUARDED_BY(m_cs);

private:
    [[nodiscard]] bool FillCapa() VANTU_REQUIRES(m_cs);
    void FilterCapa() VANTU_REQUIRES(m_cs);
    bool IsListed(const VideoFormat& format) const VANTU_REQUIRES(m_cs);
    bool IsDirectShow() const { return m_traits.ulFramework == kFrameworkDirectShow; }

    const Traits m_traits;
    DeviceConverter m_convert = nullptr;
    CVideoCapSpecialFmtDeviceProcess::Predicate m_keepsCapability = nullptr;
    std::optional<std::wstring> m_strFriendlyName VANTU_GUARDED_BY(m_cs);
    std::optional<std::wstring> m_strUnique VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
