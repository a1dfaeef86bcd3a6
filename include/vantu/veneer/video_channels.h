// The facades of the camera channels, one handle for each SSRC. vantu/veneer.h has the rules for all facades.
#pragma once

#include "vantu/veneer/handles.h"
#include "vantu/video_recv_channel.h"
#include "vantu/video_send_channel.h"

namespace vantu {

// See IVideoSendChannel. An engine has one at a time.
class VideoSendChannel
{
public:
    // ulProfile selects the encoder; 0 is the usual one.
    virtual KvResult CreateSendChannel(uint32_t ulSSRC, uint32_t ulProfile, VideoSendHandle* phChannel) = 0;
    // Not from inside a sink operation: those run on the engine's threads with channel locks held.
    // Stop using the handle once this has been called.
    virtual KvResult DestroySendChannel(VideoSendHandle hChannel) = 0;
    // Pair each Lock with an Unlock on the same handle; this interface has no scoped guard, so
    // early returns in the host must unlock too.
    virtual KvResult Lock(VideoSendHandle hChannel) = 0;
    virtual KvResult Unlock(VideoSendHandle hChannel) = 0;
    virtual KvResult DumpToLog(VideoSendHandle hChannel, const char* szTag) = 0;
    // Through the sink's OnSendEncryptEstimate and OnSendEncrypt; 0 sends in the clear.
    virtual KvResult SetBitstreamEncryption(VideoSendHandle hChannel, uint32_t ulStrategy) = 0;
    // Switches the sink's OnSendBitstream.
    virtual KvResult SetBitstreamObserver(VideoSendHandle hChannel, uint8_t bEnable) = 0;

    // The payload type goes in signed here and comes out unsigned from GetFecConfig. From 0 to
    // 127, the RTP range, both read alike, but the byte of -1 reads as 255, so cast before
    // comparing the two.
    virtual KvResult SetFecConfig(VideoSendHandle hChannel, uint32_t ulEnable, int8_t iPayloadType) = 0;
    virtual KvResult GetFecConfig(VideoSendHandle hChannel, uint32_t* pulEnable, uint8_t* puPayloadType) = 0;
    // One 64-bit value, while the sink's operations split theirs into a low and a high half. To
    // join such halves, widen the high one before shifting: high 1 and low 5 give 4294967301.
    virtual KvResult UpdateNTPTimestamp(VideoSendHandle hChannel, uint64_t ullNtpTime) = 0;
    // An IDR frame refers to no earlier picture, so a receiver can start or resume decoding at it.
    // It costs far more bits than an ordinary frame, so don't force one without need.
    virtual KvResult ForceIDRFrame(VideoSendHandle hChannel) = 0;
    virtual KvResult ForceIDRFrameBySize(VideoSendHandle hChannel, uint32_t ulWidth, uint32_t ulHeight) = 0;
    // Takes the bytes that the receiving side's sink got in OnRecvAskForRecoverSequence or
    // OnParseAskForRecoverSequence. The length has 32 bits there and 8 here, so check that it is
    // at most 255 before passing it on: 260 would arrive as 4.
    virtual KvResult RecoverSequence(VideoSendHandle hChannel, const uint8_t* pInfo, uint8_t uInfoLen) = 0;
    virtual KvResult UpdatePerfCtrlInfo(VideoSendHandle hChannel, const PerfCtrlInfo* pInfo) = 0;
    // Has the same parameter types as UpdateDownlinkBandwidth, so the compiler won't notice if the
    // two directions are exchanged.
    virtual KvResult UpdateUplinkBandwidth(VideoSendHandle hChannel, uint32_t ulBandwidth, uint16_t usLoss) = 0;
    virtual KvResult UpdateRtt(VideoSendHandle hChannel, uint32_t ulRttMs) = 0;
    virtual KvResult UpdateDownlinkBandwidth(VideoSendHandle hChannel, uint32_t ulBandwidth, uint16_t usLoss) = 0;
    // The byte counts give a rate only together with ulStatisticMs: 250000 bytes in 2000 ms are
    // 1000 kbit/s. Four neighbouring arguments share one type, so keep their order.
    virtual KvResult UpdateSwitchFeedback(VideoSendHandle hChannel, uint8_t uKind, uint32_t ulTotalBytes,
                                          uint32_t ulPassedBytes, uint32_t ulFecBytes, uint32_t ulStatisticMs) = 0;
    virtual KvResult UpdateWorstReceiverPerfInfo(VideoSendHandle hChannel, uint32_t ulProfile, uint32_t ulPerfType) = 0;
    // pParams points to ulNum entries in a row, while pInfo is a single structure beside the list.
    virtual KvResult SetEncodeParamList(VideoSendHandle hChannel, const EncodeParam* pParams, uint32_t ulNum,
                                        const EncodeControllerInfo* pInfo) = 0;
    virtual KvResult UpdateLevelThresold(VideoSendHandle hChannel, uint32_t ulLevelThreshold) = 0;
    virtual KvResult SetOperationPoints(VideoSendHandle hChannel, const OperationPoint* pPoints, uint32_t ulNum) = 0;
    virtual KvResult GetCurEncodeStatus(VideoSendHandle hChannel, uint32_t* pulLevel, uint32_t* pulWidth,
                                        uint32_t* pulHeight, float* pfFps, uint32_t* pulBitrate) = 0;
    // The counts have 64 bits: at 8 Mbit/s a 32-bit byte count would wrap after about 72 minutes.
    virtual KvResult GetSendByteCounters(VideoSendHandle hChannel, uint64_t* pullSent, uint64_t* pullHeldBack) = 0;
    // All eight results are 32-bit pointers, so a wrong order compiles and mixes up the numbers
    // without a warning.
    virtual KvResult GetSendStatistics(VideoSendHandle hChannel, uint32_t* pulInputWidth, uint32_t* pulInputHeight,
                                       uint32_t* pulTopWidth, uint32_t* pulTopHeight, uint32_t* pulFramesReceived,
                                       uint32_t* pulFramesProcessed, uint32_t* pulTopLayersEncoded,
                                       uint32_t* pulTopLayersSent) = 0;
    virtual KvResult SetSenderMobile3GNetwork(VideoSendHandle hChannel, bool bFlag) = 0;
    virtual KvResult SetReceiverMobile3GNetwork(VideoSendHandle hChannel, bool bFlag) = 0;
    virtual KvResult SetVideoSourceProfile(VideoSendHandle hChannel, uint32_t ulProfile) = 0;
    virtual KvResult SetInitialPerfLevel(VideoSendHandle hChannel, uint32_t ulLevel) = 0;
    virtual KvResult EnablePeriodKeyFrameRequest(VideoSendHandle hChannel, bool bEnable) = 0;
    virtual KvResult SetRecordSelfFlag(VideoSendHandle hChannel, bool bFlag) = 0;
    virtual KvResult SetHardWareHighProfile(VideoSendHandle hChannel, bool bFlag) = 0;
    virtual KvResult EnableHardwareAcceleration(VideoSendHandle hChannel, bool bEnable) = 0;

    // Public and virtual, so an implementation can be deleted through this type. The sinks differ:
    // their destructors are protected, and the engine's side can't delete a host's sink through
    // them.
    virtual ~VideoSendChannel() = default;
};

// See IVideoRecvChannel. Decryption always goes through the sink.
class VideoRecvChannel
{
public:
    // ulMode selects the decoder; 0 is the usual one.
    virtual KvResult CreateRecvChannel(uint32_t ulSSRC, uint32_t ulMode, VideoRecvHandle* phChannel) = 0;
    virtual KvResult DestroyRecvChannel(VideoRecvHandle hChannel) = 0;
    virtual KvResult DumpToLog(VideoRecvHandle hChannel, const char* szTag) = 0;
    // Switches the sink's OnRecvBitstream.
    virtual KvResult SetBitstreamObserver(VideoRecvHandle hChannel, uint8_t bEnable) = 0;

    // Feed it the packets that the sending side's sink was given in SendRtpPacket for the same
    // SSRC. RTCP goes to the engine instead. ulArrivalMs has 32 bits, so a running millisecond
    // clock wraps after about 49.7 days.
    virtual KvResult ReceiveRTPPacket(VideoRecvHandle hChannel, const uint8_t* pData, uint32_t ulLen,
                                      uint32_t ulArrivalMs) = 0;
    virtual KvResult UpdateRefNTPTimestamp(VideoRecvHandle hChannel, uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetFecConfig(VideoRecvHandle hChannel, uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(VideoRecvHandle hChannel, uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult RecvChannelReserved(VideoRecvHandle hChannel, uint32_t ulValue1, uint32_t ulValue2,
                                         uint32_t ulValue3) = 0;
    // Subtract the two as unsigned 32-bit values to get the age of the last frame; this stays
    // right across a wrap: last 4294967290 and now 10 give 16 ms.
    virtual KvResult GetLastFrameTime(VideoRecvHandle hChannel, uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    virtual KvResult GetStatistics(VideoRecvHandle hChannel, uint32_t* pulWidth, uint32_t* pulHeight,
                                   uint64_t* pullBytes, uint32_t* pulFrames, uint32_t* pulMaxGapMs,
                                   uint32_t* pulBuffered) = 0;
    virtual KvResult EnablePostprocess(VideoRecvHandle hChannel, bool bEnable) = 0;
    virtual KvResult EnablePeriodIdrRequest(VideoRecvHandle hChannel, bool bEnable) = 0;
    virtual KvResult GetDecodeInfo(VideoRecvHandle hChannel, uint32_t* pulInfo) = 0;
    // A request towards the sender, since a receiver can't make an IDR frame itself; the sender's
    // counterpart is ForceIDRFrame.
    virtual KvResult AskForSendIDRFrame(VideoRecvHandle hChannel) = 0;
    virtual KvResult SetOldFrameSkip(VideoRecvHandle hChannel, uint32_t ulThreshold, uint32_t ulWindowMs) = 0;

    // Any number of consumers, also while pictures flow; the results are IVideoTeeOutput's. Connect feeds a mixer's
    // port.
    virtual KvResult Connect(VideoRecvHandle hChannel, VideoMixerHandle hMixer, uint32_t ulInputPortId) = 0;
    virtual KvResult ConnectToSendChannel2(VideoRecvHandle hChannel, VideoSend2Handle hSender) = 0;
    // Destroying a renderer through its facade undoes this connection, but an input of the host's
    // own has no such Destroy, so pair it with DisconnectFromRenderer.
    virtual KvResult ConnectToRenderer(VideoRecvHandle hChannel, IVideoInput* hRenderer) = 0;
    // For a tile of a wall. The parameter has the same type as in ConnectToRenderer, so the
    // compiler can't tell a tile from a renderer here.
    virtual KvResult ConnectToSubRenderer(VideoRecvHandle hChannel, IVideoInput* hSubRenderer) = 0;
    virtual KvResult ConnectToSendChannel(VideoRecvHandle hChannel, VideoSendHandle hSender) = 0;
    // Needs the port as well as the mixer, as given to Connect, because the pair names the
    // connection.
    virtual KvResult Disconnect(VideoRecvHandle hChannel, VideoMixerHandle hMixer, uint32_t ulInputPortId) = 0;
    virtual KvResult DisconnectFromSendChannel2(VideoRecvHandle hChannel, VideoSend2Handle hSender) = 0;
    virtual KvResult DisconnectFromRenderer(VideoRecvHandle hChannel, IVideoInput* hRenderer) = 0;
    virtual KvResult DisconnectFromSubRenderer(VideoRecvHandle hChannel, IVideoInput* hSubRenderer) = 0;
    virtual KvResult DisconnectFromSendChannel(VideoRecvHandle hChannel, VideoSendHandle hSender) = 0;

    // While stopped, decoding goes on but no picture leaves the channel.
    virtual KvResult StopOutput(VideoRecvHandle hChannel, uint8_t bStop) = 0;
    // Switches the sink's OnRecvVideoData.
    virtual KvResult EnableVideoDataCB(VideoRecvHandle hChannel, uint8_t bEnable) = 0;

    virtual ~VideoRecvChannel() = default;
};

// See IVideoParseChannel. Decryption always goes through the sink.
class VideoParseChannel
{
public:
    // Takes no decoder mode, and this facade has no operations to connect a consumer: the host
    // gets the stream through the sink's OnParseBitstream.
    virtual KvResult CreateParseChannel(uint32_t ulSSRC, VideoParseHandle* phChannel) = 0;
    virtual KvResult DestroyParseChannel(VideoParseHandle hChannel) = 0;
    virtual KvResult DumpToLog(VideoParseHandle hChannel, const char* szTag) = 0;
    // Switches the sink's OnParseBitstream.
    virtual KvResult SetBitstreamObserver(VideoParseHandle hChannel, uint8_t bEnable) = 0;

    // Unlike the receive channel's operation of this name, it takes no arrival time.
    virtual KvResult ReceiveRTPPacket(VideoParseHandle hChannel, const uint8_t* pData, uint32_t ulLen) = 0;
    virtual KvResult UpdateRefNTPTimestamp(VideoParseHandle hChannel, uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetFecConfig(VideoParseHandle hChannel, uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(VideoParseHandle hChannel, uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult ParseChannelReserved(VideoParseHandle hChannel, uint32_t ulValue1, uint32_t ulValue2,
                                          uint32_t ulValue3) = 0;
    // As with the receive channel, subtract as unsigned 32-bit values so that a wrap does no harm.
    virtual KvResult GetLastFrameTime(VideoParseHandle hChannel, uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    // The receive channel's list without its last value, pulBuffered.
    virtual KvResult GetStatistics(VideoParseHandle hChannel, uint32_t* pulWidth, uint32_t* pulHeight,
                                   uint64_t* pullBytes, uint32_t* pulFrames, uint32_t* pulMaxGapMs) = 0;
    virtual KvResult EnablePeriodIdrRequest(VideoParseHandle hChannel, bool bEnable) = 0;
    virtual KvResult AskForSendIDRFrame(VideoParseHandle hChannel) = 0;

    virtual ~VideoParseChannel() = default;
};

} // namespace vantu
