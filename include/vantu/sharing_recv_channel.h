// The channels that turn one remote share into sharing frames and cursor updates: sharing data, sharing as video and
// desktop sharing. Frames leave from the channel's decoding thread and cursors from its cursor thread, each at its
// play time. Any thread may call any operation; those without a comment mean what they do in IVideoRecvChannel
// (vantu/video_recv_channel.h). Every channel also answers IDumpInfo.
#pragma once

#include "vantu/channel.h"
#include "vantu/sharing_data.h"

namespace vantu {

// Observers are called on the session's task worker, the channel's decoding thread or the thread of
// AskForSendIDRFrame. They must outlive the channel; their results are ignored.
class IASRecvChannelObserver_RealTime
{
public:
    // A 10-byte block that the host carries to the sender's IASSendChannel::RecoverSequence.
    virtual KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) = 0;
    // The sender's NTP time, in ms, of the frame that is due now; only once a sender report has arrived.
    virtual KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) = 0;
    // ulLen counts the terminating zero.
    virtual KvResult OnDecoderError(const char* szText, uint32_t ulLen) = 0;

protected:
    ~IASRecvChannelObserver_RealTime() = default;
};

class IASRecvChannel : public IASOutput
{
public:
    static constexpr InterfaceId<IASRecvChannel> kIid{"806DF79D-1A77-479D-A627-920A89603A21"};

    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) = 0;
    // One packet of at most 2048 bytes from the send channel's OnExtensionData. The only type is 0, the cursor.
    virtual KvResult ReceiveExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen,
                                          uint32_t ulReserved) = 0;
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetBitstreamDecryption(IBitstreamEncryptionFilter* pDecryption) = 0;
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    virtual KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult Reserved(uint32_t, uint32_t, uint32_t) = 0;
    virtual KvResult GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    virtual KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes, uint32_t* pulFrames,
                                   uint32_t* pulMaxGapMs, uint32_t* pulBuffered) = 0;
    virtual KvResult GetDecodeInfo(uint32_t* pulInfo) = 0;
    virtual KvResult AskForSendIDRFrame() = 0;
};

// Also the observer of desktop sharing, which never reports jitter.
class IASVideoRecvChannelObserver_RealTime
{
public:
    // The host carries the four values to the sender's RecoverSequenceEx. Without a valid last success they ask for
    // an IDR picture.
    virtual KvResult OnAskForRecoverSequence(uint8_t spatial_id, uint16_t layer_id, uint16_t last_success_layer_id,
                                             bool b_last_success_layer_id_valid) = 0;
    virtual KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) = 0;
    virtual KvResult OnDecoderError(const char* szText, uint32_t ulLen) = 0;
    // How far frames have lately fallen behind their time stamps, up to 5000 ms; at most once a second.
    virtual KvResult OnArrivalJitter(uint32_t ulJitterMs) = 0;

protected:
    ~IASVideoRecvChannelObserver_RealTime() = default;
};

// Plays nothing until UpdateRefNTPTimestamp has been called or packets have been arriving for 2 s.
class IASVideoRecvChannel : public IASOutput
{
public:
    static constexpr InterfaceId<IASVideoRecvChannel> kIid{"A94B4972-BC9B-43C3-A8EF-B4EA6317AF79"};

    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) = 0;
    virtual KvResult ReceiveExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen,
                                          uint32_t ulReserved) = 0;
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetBitstreamDecryption(IBitstreamEncryptionFilter* pDecryption) = 0;
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    virtual KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult Reserved(uint32_t, uint32_t, uint32_t) = 0;
    virtual KvResult GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    virtual KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes, uint32_t* pulFrames,
                                   uint32_t* pulMaxGapMs, uint32_t* pulBuffered) = 0;
    virtual KvResult GetDecodeInfo(uint32_t* pulInfo) = 0;
    virtual KvResult AskForSendIDRFrame() = 0;
    virtual KvResult EnablePeriodIdrRequest(bool bEnable) = 0;
    virtual KvResult SetOldFrameSkip(uint32_t ulThreshold, uint32_t ulWindowMs) = 0;
};

class IDSRecvChannel : public IASOutput
{
public:
    static constexpr InterfaceId<IDSRecvChannel> kIid{"6EE39DF3-A692-4AAA-BB65-88787A533D1E"};

    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) = 0;
    virtual KvResult ReceiveExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen,
                                          uint32_t ulReserved) = 0;
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
    // Disabled at first: frames are then paced only by their own time stamps, whatever the audio does.
    virtual KvResult SetDisableAvSync(bool bDisable) = 0;
    virtual KvResult SetBitstreamDecryption(IBitstreamEncryptionFilter* pDecryption) = 0;
    virtual KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult AskForSendIDRFrame() = 0;
};

} // namespace vantu
