#pragma once

#include "vantu/video_filters.h"
#include "veneer/facade.h"
#include "veneer/unit.h"

#include <optional>

namespace vantu {

// one source -> repeater -> reshaper -> effector -> channel
// A received share is a source too, through a converter that the unit installs.
class CVeneer_VideoSendChannel2_Unit final : public CUnit<CVeneer_VideoSharedData2, IVideoSendChannel2>
{
public:
    explicit CVeneer_VideoSendChannel2_Unit(SharedData& shared) : CUnit(shared, "CVeneer_VideoSendChannel2_Unit") {}
    [[nodiscard]] KvResult Init(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulType, uint32_t ulProfile);
    void Uninit();

    [[nodiscard]] KvResult SetCapabilityParameter(const H264Capability* pCapability, bool b239);
    [[nodiscard]] KvResult AddPicture(uint32_t ulId, EffectorPicDesc desc)
    {
        return m_pEffector->AddPicture(ulId, &desc);
    }
    [[nodiscard]] KvResult DelPicture(uint32_t ulId) { return m_pEffector->DelPicture(ulId); }
    [[nodiscard]] KvResult InsertOneFrame(const uint8_t* pPicture, VideoSize size, bool bSharingContent);

    IVideoInput* GetInput() const { return m_pInput.Get(); }
    // Null while no converter is installed.
    IASInput* GetASInput() const { return m_pASInput.Get(); }
    [[nodiscard]] KvResult InstallASInput();
    void UninstallASInput();

    // Keep the pictures within what the far end takes of that kind. Nothing happens without a capability.
    void ApplyCameraSizeLimit() { ApplySizeLimit(false); }
    void ApplySharingSizeLimit() { ApplySizeLimit(true); }

private:
    struct FarEnd
    {
        H264Capability capability;
        bool b239;
    };

    // Whether an installed converter still feeds the repeater.
    bool CarriesShare() const;
    void ApplySizeLimit(bool bSharing);

    RefPtr<IVideoEffector> m_pEffector;
    RefPtr<IVideoReshaper> m_pReshaper;
    RefPtr<IVideoInput> m_pInput; // The repeater's.
    RefPtr<IASInput> m_pASInput;  // The converter's.
    std::optional<FarEnd> m_farEnd;
};

// Connects a source of camera-like video. The limits change only once it is connected: a refused source must not
// shrink a share that is running.
template <class Source, class Connect>
[[nodiscard]] KvResult ConnectCameraSource(const CHeldHandle<Source>& source, Connect connect,
                                           const CHeldHandle<CVeneer_VideoSendChannel2_Unit>& sender)
{
    const KvResult result = Join(source, connect, sender);
    if (Succeeded(result))
        sender->ApplyCameraSizeLimit();
    return result;
}

} // namespace vantu
