#pragma once

#include "vantu/video_filters.h"
#include "veneer/relays.h"

namespace vantu {

class CVeneer_VideoSendChannel_Unit final : public CChannelUnit<CVeneer_VideoSharedData, IVideoSendChannel>,
                                            private IVideoSendChannelObserver_RealTime
{
public:
    explicit CVeneer_VideoSendChannel_Unit(SharedData& shared) : CChannelUnit(shared, "CVeneer_VideoSendChannel_Unit")
    {}
    [[nodiscard]] KvResult Init(uint32_t ulSSRC, uint32_t ulProfile);
    void Uninit() { LetGoOfSendChannel(m_p); }

    IVideoInput* GetInput() const { return m_p.Get(); }
    IBitstreamEncryptionFilter* GetCipher() { return &m_cipher; }
    IBitstreamObserver_RealTime* GetBitstreamObserver() { return &m_bitstreams; }

private:
    using Sink = VideoEngineSink;

    void OnEncodeError(const char* szText, uint32_t ulLen) override
    {
        (void)m_route.Raise(&Sink::OnSendEncoderError, szText, ulLen); // the host's answer has nowhere to go
    }

    CEncryptionRelay<Sink, &Sink::OnSendEncryptEstimate, &Sink::OnSendEncrypt> m_cipher{m_route};
    CBitstreamRelay<Sink, &Sink::OnSendBitstream> m_bitstreams{m_route};
};

// channel -> first tee -> cubic converter -> coordinator -> output tee -> the host's consumers
//                      -> data grabber, while the data callback is on
class CVeneer_VideoRecvChannel_Unit final : public CChannelUnit<CVeneer_VideoSharedData, IVideoRecvChannel>,
                                            private IVideoRecvChannelObserver_RealTime,
                                            private IVideoDataCB_RealTime
{
public:
    explicit CVeneer_VideoRecvChannel_Unit(SharedData& shared) : CChannelUnit(shared, "CVeneer_VideoRecvChannel_Unit")
    {}
    [[nodiscard]] KvResult Init(uint32_t ulSSRC, uint32_t ulMode);

    IBitstreamObserver_RealTime* GetBitstreamObserver() { return &m_bitstreams; }
    [[nodiscard]] KvResult ConnectInput(IVideoInput* pInput) { return m_pOutputTee->ConnectInput(pInput); }
    [[nodiscard]] KvResult DisconnectInput(IVideoInput* pInput) { return m_pOutputTee->DisconnectInput(pInput); }
    IVideoTeeOutput* GetOutput() const { return m_pOutputTee.Get(); }
    [[nodiscard]] KvResult StopOutput(bool bStop);
    [[nodiscard]] KvResult EnableVideoDataCB(bool bEnable);

private:
    using Sink = VideoEngineSink;

    [[nodiscard]] KvResult BuildPipeline();

    KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) override
    {
        return m_route.Raise(&Sink::OnRecvAskForRecoverSequence, pInfo, ulInfoLen);
    }
    KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) override
    {
        return m_route.Raise(&Sink::OnRecvFrameNtpTime, ulNtpMsLow, ulNtpMsHigh);
    }
    KvResult OnDecoderError(const char* szText, uint32_t ulLen) override
    {
        return m_route.Raise(&Sink::OnRecvDecoderError, szText, ulLen);
    }
    KvResult OnVideoDataCB(const uint8_t* pData, uint32_t ulDataLen, const VideoFormat* pFormat,
                           const VideoRegion* pValidRegion, uint32_t ulRotation, uint32_t ulTimestamp,
                           const VideoFrameExtraInfo* pExtra) override;

    CDecryptionRelay<Sink, &Sink::OnRecvDecryptEstimate, &Sink::OnRecvDecrypt> m_cipher{m_route};
    CBitstreamRelay<Sink, &Sink::OnRecvBitstream> m_bitstreams{m_route};
    RefPtr<IVideoTeeOutput> m_pFirstTee;
    RefPtr<IVideoTeeOutput> m_pOutputTee;
    RefPtr<IKvUnknown> m_pGrabber VANTU_GUARDED_BY(m_csSwitch);
};

class CVeneer_VideoParseChannel_Unit final : public CChannelUnit<CVeneer_VideoSharedData, IVideoParseChannel>,
                                             private IVideoParseChannelObserver_RealTime
{
public:
    explicit CVeneer_VideoParseChannel_Unit(SharedData& shared) : CChannelUnit(shared, "CVeneer_VideoParseChannel_Unit")
    {}
    [[nodiscard]] KvResult Init(uint32_t ulSSRC);

    IBitstreamObserver_RealTime* GetBitstreamObserver() { return &m_bitstreams; }
    [[nodiscard]] KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen)
    {
        return m_p->ReceiveRTPPacket(pData, ulLen);
    }

private:
    using Sink = VideoEngineSink;

    KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) override
    {
        return m_route.Raise(&Sink::OnParseAskForRecoverSequence, pInfo, ulInfoLen);
    }

    CDecryptionRelay<Sink, &Sink::OnParseDecryptEstimate, &Sink::OnParseDecrypt> m_cipher{m_route};
    CBitstreamRelay<Sink, &Sink::OnParseBitstream> m_bitstreams{m_route};
};

} // namespace vantu
