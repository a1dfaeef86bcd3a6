// What the two video engines tell their host, and ask of it. A host overrides the operations that it needs.
//
// They are called on the engine's threads, several at once and with channel locks held: copy what you keep, return
// soon, and never destroy a handle from inside one. The first argument says which channel or capture is speaking.
#pragma once

#include "vantu/capture_device.h"
#include "vantu/channel.h"
#include "vantu/veneer/handles.h"

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif

namespace vantu {

class VideoEngineSink
{
public:
    // While device detection runs, from the message loop of the thread that started it.
    virtual KvResult OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change) { return kOk; }
    // Each captured picture as I420, after beautifier and background, while the capture's data callback is on.
    virtual KvResult OnCaptureVideoData(VideoCaptureHandle hCapture, const uint8_t* pData, uint32_t ulDataLen,
                                        const VideoFormat* pFormat, const VideoRegion* pValidRegion)
    {
        return kOk;
    }
    // Never called.
    virtual KvResult OnKUBIDeviceEvent(VideoCaptureHandle hCapture, uint32_t ulFlag) { return kOk; }

    // Carry RTP to the peer's channel of this SSRC, and RTCP to the peer's engine.
    virtual KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) { return kOk; }
    virtual KvResult SendRtcpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulParam1,
                                    uint32_t ulParam2)
    {
        return kOk;
    }

    // As the channels' observers. Carry recovery requests to the sender's RecoverSequence.
    virtual KvResult OnRecvAskForRecoverSequence(uint32_t ulSSRC, const uint8_t* pInfo, uint32_t ulInfoLen)
    {
        return kOk;
    }
    virtual KvResult OnRecvFrameNtpTime(uint32_t ulSSRC, uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) { return kOk; }
    virtual KvResult OnRecvDecoderError(uint32_t ulSSRC, const char* szText, uint32_t ulLen) { return kOk; }
    virtual KvResult OnParseAskForRecoverSequence(uint32_t ulSSRC, const uint8_t* pInfo, uint32_t ulInfoLen)
    {
        return kOk;
    }
    virtual KvResult OnSendEncoderError(uint32_t ulSSRC, const char* szText, uint32_t ulLen) { return kOk; }

    // As IBitstreamEncryptionFilter. Left as they are, they make the channel drop what would need them.
    virtual KvResult OnSendEncryptEstimate(uint32_t ulSSRC, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen,
                                           uint32_t* pulEstimatedLen)
    {
        return kOk;
    }
    virtual KvResult OnSendEncrypt(uint32_t ulSSRC, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen,
                                   uint8_t* pOut, uint32_t* pulOutLen)
    {
        return kOk;
    }
    virtual KvResult OnRecvDecryptEstimate(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                           uint32_t* pulEstimatedLen)
    {
        return kOk;
    }
    virtual KvResult OnRecvDecrypt(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                   uint8_t* pOut, uint32_t* pulOutLen)
    {
        return kOk;
    }
    virtual KvResult OnParseDecryptEstimate(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                            uint32_t* pulEstimatedLen)
    {
        return kOk;
    }
    virtual KvResult OnParseDecrypt(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                    uint8_t* pOut, uint32_t* pulOutLen)
    {
        return kOk;
    }

    // As IBitstreamObserver_RealTime, while the channel's SetBitstreamObserver is on.
    virtual KvResult OnSendBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                     uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                     uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh, const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }
    virtual KvResult OnRecvBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                     uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                     uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh, const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }
    virtual KvResult OnParseBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                      uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                      uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh, const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }

    // Each decoded picture, at its play time, while the channel's data callback is on.
    virtual KvResult OnRecvVideoData(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulDataLen,
                                     const VideoFormat* pFormat, const VideoRegion* pValidRegion, uint32_t ulRotation)
    {
        return kOk;
    }

protected:
    ~VideoEngineSink() = default;
};

class VideoEngine2Sink
{
public:
    virtual KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) { return kOk; }
    virtual KvResult SendRtcpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulParam1,
                                    uint32_t ulParam2)
    {
        return kOk;
    }

    // As IVideoRecvChannel2Observer_RealTime.
    virtual KvResult OnRecv2AskForRecoverSequence(uint32_t ulSSRC) { return kOk; }
    virtual KvResult OnRecv2FrameNtpTime(uint32_t ulSSRC, uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) { return kOk; }
    virtual KvResult OnRecv2Event(uint32_t ulSSRC, uint32_t ulValue1, uint32_t ulValue2) { return kOk; }

    // Each decoded picture, while the channel's data callback is on.
    virtual KvResult OnRecv2VideoData(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulDataLen,
                                      const VideoFormat* pFormat, const VideoRegion* pValidRegion)
    {
        return kOk;
    }

protected:
    ~VideoEngine2Sink() = default;
};

} // namespace vantu

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif
