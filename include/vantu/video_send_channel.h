// The sender of camera video.
#pragma once

#include "vantu/channel.h"
#include "vantu/encode_param.h"
#include "vantu/video_frame.h"

namespace vantu {

class IVideoSendChannelObserver_RealTime
{
public:
    // The codec's own error text, on the channel's thread.
    virtual void OnEncodeError(const char* szText, uint32_t ulLen) = 0;

protected:
    ~IVideoSendChannelObserver_RealTime() = default;
};

// Encodes the newest frame on a thread of its own and sends it through the session. Nothing is sent before
// SetEncodeParamList and UpdateLevelThresold; SetOperationPoints and uplink reports should follow at once.
//
// Any thread may call. Operations marked "queued" never wait and take effect, in order, with the next frame; the others
// wait for the frame in progress. Getters skip null outputs. Bandwidths are in bit/s and losses in thousandths.
// Also answers IVideoInputGuard and IDumpInfo.
class IVideoSendChannel : public IVideoInput
{
public:
    static constexpr InterfaceId<IVideoSendChannel> kIid{"CF30BCF3-CEA2-4B92-89CE-CCE2A85938AC"};

    // Holds the channel's thread off before its next frame, until the same thread calls Unlock.
    virtual KvResult Lock() = 0;
    virtual KvResult Unlock() = 0;

    // kEncryptEveryLayer or kEncryptBaseLayers with a filter; any other strategy sends in the clear.
    virtual KvResult SetBitstreamEncryption(uint32_t ulStrategy, IBitstreamEncryptionFilter* pEncryption) = 0;
    // The observer (borrowed, or null) gets the recording layer in the clear, on the channel's thread.
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    // FEC starts off, with payload type 110. A negative type is refused.
    virtual KvResult SetFecConfig(uint32_t ulEnable, int8_t iPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pulEnable, uint8_t* puPayloadType) = 0;

    // Queued. The NTP time of this moment; sender reports start once it is known.
    virtual KvResult UpdateNTPTimestamp(uint64_t ullNtpTime) = 0;
    // Queued. An IDR picture on every spatial layer, or on the one that best matches a size (four sizes a frame).
    virtual KvResult ForceIDRFrame() = 0;
    virtual KvResult ForceIDRFrameBySize(uint32_t ulWidth, uint32_t ulHeight) = 0;
    // Queued. The 6 bytes that a receiver's OnAskForRecoverSequence gave its host; kFailed for another length.
    virtual KvResult RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen) = 0;

    // Queued: what the host measures.
    virtual KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) = 0;
    // A bandwidth of 0 stops all encoding.
    virtual KvResult UpdateUplinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) = 0;
    virtual KvResult UpdateRtt(uint32_t ulRttMs) = 0;
    virtual KvResult UpdateDownlinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) = 0;
    // uKind is a SwitchFeedbackKind.
    virtual KvResult UpdateSwitchFeedback(uint8_t uKind, uint32_t ulTotalBytes, uint32_t ulPassedBytes,
                                          uint32_t ulFecBytes, uint32_t ulStatisticMs) = 0;
    // Profile 1 is a mobile receiver, with a performance type of 0..4.
    virtual KvResult UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType) = 0;

    // Queued. A new ladder (copied); it needs a new UpdateLevelThresold, the highest level that anybody subscribes to.
    virtual KvResult SetEncodeParamList(const EncodeParam* pParams, uint32_t ulNum,
                                        const EncodeControllerInfo* pInfo) = 0;
    virtual KvResult UpdateLevelThresold(uint32_t ulLevelThreshold) = 0;
    // Queued. One to kMaxOperationPoints points; packets carry their layer's priority for each.
    virtual KvResult SetOperationPoints(const OperationPoint* pPoints, uint32_t ulNum) = 0;

    // The level in use and its top layer; kFailed before the first frame is configured.
    virtual KvResult GetCurEncodeStatus(uint32_t* pulLevel, uint32_t* pulWidth, uint32_t* pulHeight, float* pfFps,
                                        uint32_t* pulBitrate) = 0;
    // Bytes sent, and bytes that were encoded but did not fit the bandwidth.
    virtual KvResult GetSendByteCounters(uint64_t* pullSent, uint64_t* pullHeldBack) = 0;
    virtual KvResult GetSendStatistics(uint32_t* pulInputWidth, uint32_t* pulInputHeight, uint32_t* pulTopWidth,
                                       uint32_t* pulTopHeight, uint32_t* pulFramesReceived,
                                       uint32_t* pulFramesProcessed, uint32_t* pulTopLayersEncoded,
                                       uint32_t* pulTopLayersSent) = 0;

    // Queued: hints for the encoder.
    virtual KvResult SetSenderMobile3GNetwork(bool bFlag) = 0;
    virtual KvResult SetReceiverMobile3GNetwork(bool bFlag) = 0;
    // 0 marks a high-quality source; 1 is the default.
    virtual KvResult SetVideoSourceProfile(uint32_t ulProfile) = 0;
    // The size to start from: 160x90 for 0 and 1, 320x180 for 2 and 3, 640x360 for 4.
    virtual KvResult SetInitialPerfLevel(uint32_t ulLevel) = 0;
    virtual KvResult EnablePeriodKeyFrameRequest(bool bEnable) = 0;
    // While the layers sent are too small to record, encodes one more for the bit-stream observer alone.
    virtual KvResult SetRecordSelfFlag(bool bFlag) = 0;
    virtual KvResult SetHardWareHighProfile(bool bFlag) = 0;
    virtual KvResult EnableHardwareAcceleration(bool bEnable) = 0;
};

} // namespace vantu
