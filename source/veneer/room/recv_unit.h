#pragma once

#include "vantu/video_filters.h"
#include "veneer/unit.h"

namespace vantu {

// channel -> [data grabber] -> tee -> the camera senders that the host connects
class CVeneer_VideoRecvChannel2_Unit final : public CChannelUnit<CVeneer_VideoSharedData2, IVideoRecvChannel2>,
                                             private IVideoRecvChannel2Observer_RealTime,
                                             private IVideoDataCB_RealTime
{
public:
    explicit CVeneer_VideoRecvChannel2_Unit(SharedData& shared) : CChannelUnit(shared, "CVeneer_VideoRecvChannel2_Unit")
    {}
    [[nodiscard]] KvResult Init(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType,
                                uint32_t ulMode);

    [[nodiscard]] KvResult ConnectInput(IVideoInput* pInput) { return m_pTee->ConnectInput(pInput); }
    [[nodiscard]] KvResult DisconnectInput(IVideoInput* pInput) { return m_pTee->DisconnectInput(pInput); }
    IVideoTeeOutput* GetOutput() const { return m_pTee.Get(); }
    [[nodiscard]] KvResult EnableVideoDataCB(bool bEnable);

private:
    using Sink = VideoEngine2Sink;

    KvResult OnAskForRecoverSequence() override { return m_route.Raise(&Sink::OnRecv2AskForRecoverSequence); }
    KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) override
    {
        return m_route.Raise(&Sink::OnRecv2FrameNtpTime, ulNtpMsLow, ulNtpMsHigh);
    }
    KvResult OnRecvEvent(uint32_t ulValue1, uint32_t ulValue2) override
    {
        return m_route.Raise(&Sink::OnRecv2Event, ulValue1, ulValue2);
    }
    KvResult OnVideoDataCB(const uint8_t* pData, uint32_t ulDataLen, const VideoFormat* pFormat,
                           const VideoRegion* pValidRegion, uint32_t ulRotation, uint32_t ulTimestamp,
                           const VideoFrameExtraInfo* pExtra) override;

    RefPtr<IVideoTeeOutput> m_pTee;
    RefPtr<IKvUnknown> m_pGrabber VANTU_GUARDED_BY(m_csSwitch);
};

} // namespace vantu
