#pragma once

#include "core/global_share.h"
#include "core/libraries/windows/mf_api_wrapper.h"
#include "windows/dscapture/device_base.h"
#include "windows/dscapture/global_interface.h"

namespace vantu {

// One camera as Media Foundation sees it. Property pages, and the better way to its controls, need the DirectShow
// moniker of the same camera, which it gets only by being converted from a DirectShow device.
class CMFVideoCapDevice final : public CVideoCapDeviceBase
{
public:
    [[nodiscard]] static KvResult CreateInstance(IMFActivate* pActivate, DeviceConverter convert,
                                                 CMFVideoCapDevice** ppOut)
    {
        return CreateComponent<CMFVideoCapDevice>(ppOut, pActivate, convert);
    }

    CMFVideoCapDevice();
    ~CMFVideoCapDevice() override;
    [[nodiscard]] bool Init(IMFActivate* pActivate, DeviceConverter convert);

    // Before the device is handed out.
    [[nodiscard]] bool SetDSMoniker(IMoniker* pMoniker);

    // A source of the caller's own, who must end it with ShutDownSource. Failures are traced at the caller's site.
    ComPtr<IMFMediaSource> ActivateSource(const CallSite& site);
    void ShutDownSource(IMFMediaSource* pSource);
    // Of the first selected stream.
    static ComPtr<IMFMediaTypeHandler> GetSelectMediaTypeHandler(IMFMediaSource* pMFMediaSource);

    // The type to set on the reader; success without a type means that the camera keeps its format.
    [[nodiscard]] bool QueryBastMatchedMediaType(const VideoFormat* pFormat, float fFramesPerSecond,
                                                 ComPtr<IMFMediaType>& pType);

private:
    struct KnownType
    {
        ComPtr<IMFMediaType> pType;
        VideoCapCapability capability;
    };

    std::optional<std::wstring> FillFriendlyName() override;
    std::optional<std::wstring> FillUnique() override;
    ComPtr<IMoniker> GetMoniker() override;
    [[nodiscard]] bool ReadCapabilities() VANTU_REQUIRES(m_cs) override;

    ComPtr<IMFActivate> GetMFActivate() const { return m_activate.Get(Site("GetMFActivate")); }
    std::optional<std::wstring> ReadText(const CallSite& site, const GUID& attribute) const;
    [[nodiscard]] bool ReadMediaTypes(IMFMediaSource* pSource) VANTU_REQUIRES(m_cs);
    void AddMediaType(ComPtr<IMFMediaType> pType) VANTU_REQUIRES(m_cs);
    ComPtr<IMFMediaType> GetMatchedMediaType(const VideoFormat& format, float fWanted) const VANTU_REQUIRES(m_cs);

    CSharedService<CMFAPIWrapper> m_pMFAPIWrapper;
    CGlobalInterface<IMFActivate> m_activate;
    CGlobalInterface<IMoniker> m_pDSMoniker;
    std::vector<KnownType> m_types VANTU_GUARDED_BY(m_cs); // filled with the capabilities, but never thinned
};

} // namespace vantu
