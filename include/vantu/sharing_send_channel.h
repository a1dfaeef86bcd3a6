// The three senders of a shared screen: as sharing data, as layered video, and as a shared desktop.
//
// Each encodes and sends on the thread that delivers the frame, and calls its observers, the encryption filter and the
// transport there. Any thread may call the other operations. Those marked "queued" never wait and take effect, in
// order, with the next frame; the rest wait for the frame in progress. Operations that IVideoSendChannel has too mean
// what they mean there. All three also answer IASInputGuard and IDumpInfo.
#pragma once

#include "vantu/channel.h"
#include "vantu/encode_param.h"
#include "vantu/sharing_data.h"

namespace vantu {

class IASSendChannelObserver_RealTime
{
public:
    // Type 0 is one cursor packet, which the host carries to the receivers' ReceiveExtensionData.
    virtual void OnExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen) = 0;
    // The codec's own error text.
    virtual void OnEncodeError(const char* szText, uint32_t ulLen) = 0;

protected:
    ~IASSendChannelObserver_RealTime() = default;
};

// Constant quality, in up to three temporal layers. Nothing is sent before UpdateSubscriptionInfo names a receiver.
class IASSendChannel : public IASInput
{
public:
    static constexpr InterfaceId<IASSendChannel> kIid{"8066834F-60EE-4778-9A59-6D3FFC1EE93E"};

    virtual KvResult Lock() = 0;
    virtual KvResult Unlock() = 0;
    virtual KvResult SetBitstreamEncryption(uint32_t ulStrategy, IBitstreamEncryptionFilter* pEncryption) = 0;
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    virtual KvResult SetFecConfig(uint32_t ulEnable, int8_t iPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pulEnable, uint8_t* puPayloadType) = 0;

    // Queued.
    virtual KvResult UpdateNTPTimestamp(uint64_t ullNtpTime) = 0;
    // A picture that a newcomer can start from, given the last I picture that the server has kept for it.
    virtual KvResult NewAttendeeKeyPictureRequest(uint8_t uSpatialId, uint16_t usUsedIPicId) = 0;
    virtual KvResult ForceIDRFrame() = 0;
    // The 10 bytes that a receiver's OnAskForRecoverSequence gave its host; kFailed for another length.
    virtual KvResult RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen) = 0;
    // The loss chooses the FEC strength; of the bandwidth only 0 matters, which stops all encoding.
    virtual KvResult UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) = 0;
    virtual KvResult UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType) = 0;

    virtual KvResult GetCurEncodeStatus(uint32_t* pulLevel, uint32_t* pulWidth, uint32_t* pulHeight, float* pfFps,
                                        uint32_t* pulBitrate) = 0;
    virtual KvResult GetSendByteCounters(uint64_t* pullSent, uint64_t* pullHeldBack) = 0;
    virtual KvResult GetSendStatistics(uint32_t* pulInputWidth, uint32_t* pulInputHeight, uint32_t* pulTopWidth,
                                       uint32_t* pulTopHeight, uint32_t* pulFramesReceived, uint32_t* pulFramesChanged,
                                       uint32_t* pulTopLayersEncoded, uint32_t* pulTopLayersSent) = 0;

    // Queued. Four counts of receivers, lowest byte first: at about 1 fps, about 5 fps, and twice at the full rate.
    virtual KvResult UpdateSubscriptionInfo(const uint32_t* pulSubNum) = 0;
    virtual KvResult EnablePeriodKeyFrameRequest(bool bEnable) = 0;
    // One temporal layer at the full rate, whatever the subscriptions.
    virtual KvResult EnableOneAttendeeRecordFlag(bool bEnable) = 0;
    // The meeting is being recorded: periodic key pictures are IDR pictures.
    virtual KvResult EnableCMRFlag(bool bEnable) = 0;
};

// Layered video under rate control. Nothing is sent before SetEncodeParamList, whose capture size must be the frames'
// size, and UpdateLevelThresold.
class IASVideoSendChannel : public IASInput
{
public:
    static constexpr InterfaceId<IASVideoSendChannel> kIid{"668C2B87-A595-419B-B136-7F7865BDD1CF"};

    virtual KvResult Lock() = 0;
    virtual KvResult Unlock() = 0;
    virtual KvResult SetBitstreamEncryption(uint32_t ulStrategy, IBitstreamEncryptionFilter* pEncryption) = 0;
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    virtual KvResult SetFecConfig(uint32_t ulEnable, int8_t iPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pulEnable, uint8_t* puPayloadType) = 0;

    // Queued.
    virtual KvResult UpdateNTPTimestamp(uint64_t ullNtpTime) = 0;
    virtual KvResult ForceIDRFrame() = 0;
    // The fields of a receiver's recovery request.
    virtual KvResult RecoverSequenceEx(uint8_t uSpatialId, uint16_t usFailLayerId, uint16_t usLastSuccessLayerId,
                                       bool bLastSuccessValid) = 0;
    // Answers any 10-byte request with ForceIDRFrame.
    virtual KvResult RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen) = 0;
    virtual KvResult UpdateUplinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) = 0;
    virtual KvResult UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType) = 0;

    virtual KvResult GetCurEncodeStatus(uint32_t* pulLevel, uint32_t* pulWidth, uint32_t* pulHeight, float* pfFps,
                                        uint32_t* pulBitrate) = 0;
    virtual KvResult GetSendByteCounters(uint64_t* pullSent, uint64_t* pullHeldBack) = 0;
    virtual KvResult GetSendStatistics(uint32_t* pulInputWidth, uint32_t* pulInputHeight, uint32_t* pulTopWidth,
                                       uint32_t* pulTopHeight, uint32_t* pulFramesReceived, uint32_t* pulFramesChanged,
                                       uint32_t* pulTopLayersEncoded, uint32_t* pulTopLayersSent) = 0;

    // Queued. UpdateSubscriptionInfo and EnableOneAttendeeRecordFlag have no effect on this channel.
    virtual KvResult UpdateSubscriptionInfo(const uint32_t* pulSubNum) = 0;
    virtual KvResult EnablePeriodKeyFrameRequest(bool bEnable) = 0;
    virtual KvResult EnableOneAttendeeRecordFlag(bool bEnable) = 0;
    virtual KvResult ForceIDRFrameBySize(uint32_t ulWidth, uint32_t ulHeight) = 0;
    virtual KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) = 0;
    virtual KvResult UpdateRtt(uint32_t ulRttMs) = 0;
    virtual KvResult UpdateDownlinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) = 0;
    virtual KvResult UpdateSwitchFeedback(uint8_t uKind, uint32_t ulTotalBytes, uint32_t ulPassedBytes,
                                          uint32_t ulFecBytes, uint32_t ulStatisticMs) = 0;
    virtual KvResult SetEncodeParamList(const EncodeParam* pParams, uint32_t ulNum,
                                        const EncodeControllerInfo* pInfo) = 0;
    virtual KvResult UpdateLevelThresold(uint32_t ulLevelThreshold) = 0;
    virtual KvResult SetOperationPoints(const OperationPoint* pPoints, uint32_t ulNum) = 0;
    virtual KvResult SetSenderMobile3GNetwork(bool bFlag) = 0;
    virtual KvResult SetReceiverMobile3GNetwork(bool bFlag) = 0;
    virtual KvResult SetVideoSourceProfile(uint32_t ulProfile) = 0;
    virtual KvResult SetInitialPerfLevel(uint32_t ulLevel) = 0;
    virtual KvResult SetRecordSelfFlag(bool bFlag) = 0;
    // The most bit/s that the top spatial layer may take.
    virtual KvResult UpdateMaxSpatialNetworkBandwidth(uint32_t ulBandwidth) = 0;
};

// One layer at the screen's own size, whose frame rate and bit rate follow the bandwidth; nothing is held back.
// Nothing is sent before UpdateNetworkBandwidth.
class IDSSendChannel : public IASInput
{
public:
    static constexpr InterfaceId<IDSSendChannel> kIid{"3BEBB46B-1D3E-47D1-86BD-0F7CBE7118E6"};

    virtual KvResult SetBitstreamEncryption(uint32_t ulStrategy, IBitstreamEncryptionFilter* pEncryption) = 0;
    virtual KvResult SetFecConfig(uint32_t ulEnable, int8_t iPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pulEnable, uint8_t* puPayloadType) = 0;

    // Queued.
    virtual KvResult UpdateNTPTimestamp(uint64_t ullNtpTime) = 0;
    virtual KvResult ForceIDRFrame() = 0;
    virtual KvResult RecoverSequenceEx(uint8_t uSpatialId, uint16_t usFailLayerId, uint16_t usLastSuccessLayerId,
                                       bool bLastSuccessValid) = 0;
    virtual KvResult UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) = 0;
    // Checks the record, which has no effect on this channel.
    virtual KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) = 0;
};

} // namespace vantu
