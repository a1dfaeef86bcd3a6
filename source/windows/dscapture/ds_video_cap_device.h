#pragma once

#include "windows/dscapture/device_base.h"
#include "windows/dscapture/format_choice.h"
#include "windows/dscapture/global_interface.h"

namespace vantu {

// One video input device of DirectShow. It keeps only the moniker; every use binds a new filter.
class CDSVideoCapDevice final : public CVideoCapDeviceBase
{
public:
    [[nodiscard]] static KvResult CreateInstance(IMoniker* pMoniker, DeviceConverter convert, CDSVideoCapDevice** ppOut)
    {
        return CreateComponent<CDSVideoCapDevice>(ppOut, pMoniker, convert);
    }

    CDSVideoCapDevice();
    ~CDSVideoCapDevice() override;
    [[nodiscard]] bool Init(IMoniker* pMoniker, DeviceConverter convert);

    ComPtr<IMoniker> GetMoniker() override { return m_moniker.Get(Site("GetMoniker")); }

    // The type to set on the capture pin; success without a type means that the camera keeps its format.
    [[nodiscard]] bool QueryBastMatchedMediaType(const VideoFormat* pFormat, float fFramesPerSecond,
                                                 std::optional<CMediaType>& type);

private:
    // The formats of the first two kinds are only listed, never set.
    enum class DeviceType
    {
        kDigitalVideo,
        kSoftware,
        kHardware,
        kSpecialSoftware,
    };

    std::optional<std::wstring> FillFriendlyName() override;
    std::optional<std::wstring> FillUnique() override;
    [[nodiscard]] bool ReadCapabilities() VANTU_REQUIRES(m_cs) override;

    DeviceType GetDeviceType_i(IBaseFilter* pFilter);
    [[nodiscard]] bool FindCapsMethod1(IPin* pPin);
    [[nodiscard]] bool FindCapsMethod2(IPin* pPin);
    std::optional<CMediaType> GetBastMatchedMediaType(const VideoFormat& format, float fFramesPerSecond) const;

    CGlobalInterface<IMoniker> m_moniker;
    // Both are filled with the capabilities.
    DeviceType m_type = DeviceType::kHardware;
    std::vector<CapsCandidate> m_candidates;
};

} // namespace vantu
