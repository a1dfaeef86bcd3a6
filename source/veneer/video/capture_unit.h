#pragma once

#include "veneer/element_slot.h"
#include "veneer/unit.h"
#include "veneer/video/camera_converter.h"

#include <initializer_list>
#include <optional>

namespace vantu {

// capturer -> frame counter -> [beautifier] -> [background extractor] -> [host's data grabber] -> tee
// The order is the same whichever the host switches on first. The ports' locks make that safe while frames flow.
class CVeneer_VideoCapture_Unit final : public CUnit<CVeneer_VideoSharedData, IVideoCapturer>,
                                        private IKUBIDeviceSink_RealTime,
                                        private IVideoDataCB_RealTime
{
public:
    explicit CVeneer_VideoCapture_Unit(SharedData& shared) : CUnit(shared, "CVeneer_VideoCapture_Unit") {}
    [[nodiscard]] KvResult Init(IVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFrameRate);
    void Uninit();

    [[nodiscard]] KvResult RecreateCapture(const VideoFormat* pFormat, float fFrameRate);
    [[nodiscard]] KvResult GetFrameCount(uint32_t* pulCount);
    [[nodiscard]] KvResult ConnectInput(IVideoInput* pInput) { return m_pTee->ConnectInput(pInput); }
    [[nodiscard]] KvResult DisconnectInput(IVideoInput* pInput) { return m_pTee->DisconnectInput(pInput); }
    IVideoTeeOutput* GetOutput() const { return m_pTee.Get(); }

    [[nodiscard]] KvResult EnableFaceBeautification(bool bEnable);
    [[nodiscard]] KvResult EnableVideoDataCB(bool bEnable);
    [[nodiscard]] KvResult BackgroundExtract_Add();
    [[nodiscard]] KvResult BackgroundExtract_Remove();

    [[nodiscard]] KvResult VideoCameraPTZFCreate(PTZFKind kind, const uint32_t* pulParameter);
    [[nodiscard]] KvResult VideoCameraPTZFDestroy();
    bool HasController() const;

    // Null is traced on behalf of the operation. Each is borrowed for as long as the caller holds it, so that a switch
    // on another thread can neither free it nor close the capturer under the caller. They switch nothing, so a sink
    // may call them while another thread switches.
    CElementSlot<IVideoBackgroundExtractor>::CBorrowed GetExtractor(const char* szOperation) const;
    CElementSlot<IPTZFControllor>::CBorrowed GetController(const char* szOperation) const;

private:
    class CFrameCounter final : public IVideoDataCB_RealTime
    {
    public:
        [[nodiscard]] bool Init(GContent* pContent);
        KvResult OnVideoDataCB(const uint8_t*, uint32_t, const VideoFormat*, const VideoRegion*, uint32_t, uint32_t,
                               const VideoFrameExtraInfo*) override;

        std::atomic<uint32_t> m_ulCount = 0;
        RefPtr<IKvUnknown> m_pGrabber;
    };

    // What VideoCameraPTZFCreate was asked for.
    struct ControlRoute
    {
        PTZFKind kind;
        uint32_t ulComPort;
    };

    [[nodiscard]] KvResult OpenCapturer(const char* szOperation, const VideoFormat* pFormat, float fFrameRate);
    void CloseCapturer();
    bool ControlNeedsCapturer() const VANTU_REQUIRES(m_csSwitch)
    {
        return m_control && m_control->kind != kPTZFThroughVisca;
    }
    [[nodiscard]] bool InitVideoCameraPTZF(const char* szOperation, const ControlRoute& route)
        VANTU_REQUIRES(m_csSwitch);
    // Null on failure, which is traced.
    RefPtr<IPTZFControllor> CreateController(const ControlRoute& route) VANTU_REQUIRES(m_csSwitch);

    // Inserts a new element after the first of `feeders` that exists, or else after the frame counter.
    void Insert(IKvUnknown* pElement, std::initializer_list<IKvUnknown*> feeders) VANTU_REQUIRES(m_csSwitch);
    template <class Element>
    [[nodiscard]] KvResult Remove(RefPtr<Element>& pElement) VANTU_REQUIRES(m_csSwitch);

    KvResult OnKUBIDeviceStatus(uint32_t ulStatus) override
    {
        return m_route.Raise(&VideoEngineSink::OnKUBIDeviceEvent, ulStatus == 0 ? 1U : 0U);
    }
    KvResult OnVideoDataCB(const uint8_t* pData, uint32_t ulDataLen, const VideoFormat* pFormat,
                           const VideoRegion* pValidRegion, uint32_t ulRotation, uint32_t ulTimestamp,
                           const VideoFrameExtraInfo* pExtra) override;

    const SinkRoute<VideoEngineSink, VideoCaptureHandle> m_route{m_shared.m_sink, this, m_csSwitch, m_shared.m_pEngine};
    CCameraConverter m_converter; // Used on the capturer's thread.
    RefPtr<IVideoCapDevice> m_pDevice;
    CFrameCounter m_fc;
    RefPtr<IKvUnknown> m_pBeautifier VANTU_GUARDED_BY(m_csSwitch);
    CElementSlot<IVideoBackgroundExtractor> m_extractor;
    RefPtr<IKvUnknown> m_pGrabber VANTU_GUARDED_BY(m_csSwitch);
    RefPtr<IVideoTeeOutput> m_pTee;
    std::optional<ControlRoute> m_control VANTU_GUARDED_BY(m_csSwitch);
    CElementSlot<IPTZFControllor> m_controllor;
};

} // namespace vantu
