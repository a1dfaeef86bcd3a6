// The facades of the sharing channels, one handle for each SSRC. An engine has one send channel at a time, of either
// kind. Decryption always goes through the sink. vantu/veneer.h has the rules for all facades.
#pragma once

#include "vantu/sharing_parse_channel.h"
#include "vantu/sharing_recv_channel.h"
#include "vantu/sharing_send_channel.h"
#include "vantu/veneer/handles.h"

namespace vantu {

// See IASSendChannel.
class ASSendChannel
{
public:
    // ulMode selects the encoder; 0 is the usual one.
    virtual KvResult CreateSendChannel(uint32_t ulSSRC, uint32_t ulMode, ASSendHandle* phChannel) = 0;
    // Ends the validity of hChannel, so no other operation may be given it afterwards, from any
    // copy. Since an engine has one send channel of either kind, changing over to an
    // ASVideoSendChannel means destroying this one before creating the other.
    virtual KvResult DestroySendChannel(ASSendHandle hChannel) = 0;
    // Pairs with Unlock on the same handle. Nothing in this interface unlocks by scope, so a
    // caller that returns early or throws between the two has to call Unlock on that path as well.
    virtual KvResult Lock(ASSendHandle hChannel) = 0;
    virtual KvResult Unlock(ASSendHandle hChannel) = 0;
    // szTag comes without a length, so it must be a null-terminated string.
    virtual KvResult DumpToLog(ASSendHandle hChannel, const char* szTag) = 0;
    // Through the sink's OnASSendEncryptEstimate and OnASSendEncrypt; 0 sends in the clear.
    virtual KvResult SetBitstreamEncryption(ASSendHandle hChannel, uint32_t ulStrategy) = 0;
    // Switches the sink's OnASSendBitstream.
    virtual KvResult SetBitstreamObserver(ASSendHandle hChannel, uint8_t bEnable) = 0;

    // The payload type is signed here but unsigned in GetFecConfig. RTP payload types have seven
    // bits, so 0 to 127 read the same in both, while a negative value has no equal in the getter's
    // type: -1 converted to uint8_t is 255.
    virtual KvResult SetFecConfig(ASSendHandle hChannel, uint32_t ulEnable, int8_t iPayloadType) = 0;
    virtual KvResult GetFecConfig(ASSendHandle hChannel, uint32_t* pulEnable, uint8_t* puPayloadType) = 0;
    virtual KvResult UpdateNTPTimestamp(ASSendHandle hChannel, uint64_t ullNtpTime) = 0;
    // Names one spatial layer and one picture id, where ForceIDRFrame takes no detail at all.
    // ASVideoSendChannel has no counterpart, so code written for both kinds of sender cannot rely
    // on it.
    virtual KvResult NewAttendeeKeyPictureRequest(ASSendHandle hChannel, uint8_t uSpatialId, uint16_t usUsedIPicId) = 0;
    virtual KvResult ForceIDRFrame(ASSendHandle hChannel) = 0;
    // The length is a single byte, so pInfo can describe at most 255 bytes. A larger length is cut
    // by the conversion before the call: 300 arrives as 44, and 256 as 0. Check the size while it
    // is still in a wider type.
    virtual KvResult RecoverSequence(ASSendHandle hChannel, const uint8_t* pInfo, uint8_t uInfoLen) = 0;
    // This kind of sender takes one bandwidth figure with its loss. ASVideoSendChannel splits the
    // same report into UpdateUplinkBandwidth and UpdateDownlinkBandwidth, so the caller has to
    // know which kind it feeds.
    virtual KvResult UpdateNetworkBandwidth(ASSendHandle hChannel, uint32_t ulBandwidth, uint16_t usLoss) = 0;
    virtual KvResult UpdateWorstReceiverPerfInfo(ASSendHandle hChannel, uint32_t ulProfile, uint32_t ulPerfType) = 0;
    // The frame rate is the one float among these outputs, so a rate such as 7.5 is not rounded to
    // a whole number.
    virtual KvResult GetCurEncodeStatus(ASSendHandle hChannel, uint32_t* pulLevel, uint32_t* pulWidth,
                                        uint32_t* pulHeight, float* pfFps, uint32_t* pulBitrate) = 0;
    // The counters have 64 bits because byte totals outgrow 32: at 8 Mbit/s, or 1,000,000 bytes a
    // second, a 32-bit counter would wrap after about 4295 seconds, some 72 minutes. Keep the
    // results in uint64_t when taking differences.
    virtual KvResult GetSendByteCounters(ASSendHandle hChannel, uint64_t* pullSent, uint64_t* pullHeldBack) = 0;
    // All eight outputs have the same pointer type, so two swapped arguments compile and silently
    // exchange their figures. The order is input size, top size, the two frame counts, then the
    // two layer counts.
    virtual KvResult GetSendStatistics(ASSendHandle hChannel, uint32_t* pulInputWidth, uint32_t* pulInputHeight,
                                       uint32_t* pulTopWidth, uint32_t* pulTopHeight, uint32_t* pulFramesReceived,
                                       uint32_t* pulFramesChanged, uint32_t* pulTopLayersEncoded,
                                       uint32_t* pulTopLayersSent) = 0;
    // The array comes without a count, so its length is an agreement between caller and engine
    // that the compiler cannot check. Changing the number of entries on one side alone makes the
    // other read past the end or miss some.
    virtual KvResult UpdateSubscriptionInfo(ASSendHandle hChannel, const uint32_t* pulSubNum) = 0;
    // This switch and the two below take bool, while SetBitstreamObserver takes uint8_t. The
    // difference shows with a flag taken from a bit mask: 0x100 becomes true as a bool, but 0 as a
    // uint8_t, which is off.
    virtual KvResult EnablePeriodKeyFrameRequest(ASSendHandle hChannel, bool bEnable) = 0;
    virtual KvResult EnableOneAttendeeRecordFlag(ASSendHandle hChannel, bool bEnable) = 0;
    virtual KvResult EnableCMRFlag(ASSendHandle hChannel, bool bEnable) = 0;

    // Virtual, so that an implementation deleted through this interface runs its own destructor.
    // Handles are ended by DestroySendChannel, one at a time.
    virtual ~ASSendChannel() = default;
};

// See IASVideoSendChannel.
class ASVideoSendChannel
{
public:
    // ulMode selects the encoder; 0 is the usual one.
    virtual KvResult CreateSendChannel(uint32_t ulSSRC, uint32_t ulMode, ASVideoSendHandle* phChannel) = 0;
    // ASVideoSendHandle and ASSendHandle point to unrelated classes, so the compiler rejects a
    // handle passed to the facade of the other kind. A cast would defeat that check.
    virtual KvResult DestroySendChannel(ASVideoSendHandle hChannel) = 0;
    virtual KvResult Lock(ASVideoSendHandle hChannel) = 0;
    virtual KvResult Unlock(ASVideoSendHandle hChannel) = 0;
    virtual KvResult DumpToLog(ASVideoSendHandle hChannel, const char* szTag) = 0;
    // Through the sink's OnASSendEncryptEstimate and OnASSendEncrypt; 0 sends in the clear.
    virtual KvResult SetBitstreamEncryption(ASVideoSendHandle hChannel, uint32_t ulStrategy) = 0;
    // Switches the sink's OnASVideoSendBitstream.
    virtual KvResult SetBitstreamObserver(ASVideoSendHandle hChannel, uint8_t bEnable) = 0;

    // Here too the type is signed going in and unsigned coming out. Stay within 0 to 127 if the
    // value is to be compared with what GetFecConfig gives.
    virtual KvResult SetFecConfig(ASVideoSendHandle hChannel, uint32_t ulEnable, int8_t iPayloadType) = 0;
    virtual KvResult GetFecConfig(ASVideoSendHandle hChannel, uint32_t* pulEnable, uint8_t* puPayloadType) = 0;
    virtual KvResult UpdateNTPTimestamp(ASVideoSendHandle hChannel, uint64_t ullNtpTime) = 0;
    virtual KvResult ForceIDRFrame(ASVideoSendHandle hChannel) = 0;
    // bLastSuccessValid says whether usLastSuccessLayerId means anything. A separate flag is
    // needed because 0 is itself a value the 16-bit id can hold, so it could not also stand for
    // "none received yet".
    virtual KvResult RecoverSequenceEx(ASVideoSendHandle hChannel, uint8_t uSpatialId, uint16_t usFailLayerId,
                                       uint16_t usLastSuccessLayerId, bool bLastSuccessValid) = 0;
    // As in ASSendChannel, the length is one byte and 255 is the most it can carry.
    // RecoverSequenceEx passes the ids as separate arguments and has no such limit.
    virtual KvResult RecoverSequence(ASVideoSendHandle hChannel, const uint8_t* pInfo, uint8_t uInfoLen) = 0;
    // One direction of the path; UpdateDownlinkBandwidth reports the other with the same argument
    // types. Swapping the two calls compiles, so check the direction at each call site.
    virtual KvResult UpdateUplinkBandwidth(ASVideoSendHandle hChannel, uint32_t ulBandwidth, uint16_t usLoss) = 0;
    virtual KvResult UpdateWorstReceiverPerfInfo(ASVideoSendHandle hChannel, uint32_t ulProfile,
                                                 uint32_t ulPerfType) = 0;
    virtual KvResult GetCurEncodeStatus(ASVideoSendHandle hChannel, uint32_t* pulLevel, uint32_t* pulWidth,
                                        uint32_t* pulHeight, float* pfFps, uint32_t* pulBitrate) = 0;
    virtual KvResult GetSendByteCounters(ASVideoSendHandle hChannel, uint64_t* pullSent, uint64_t* pullHeldBack) = 0;
    // The same eight outputs in the same order as in ASSendChannel, so code that reads the figures
    // can be shared between the two kinds. Keep both lists in step when changing one.
    virtual KvResult GetSendStatistics(ASVideoSendHandle hChannel, uint32_t* pulInputWidth, uint32_t* pulInputHeight,
                                       uint32_t* pulTopWidth, uint32_t* pulTopHeight, uint32_t* pulFramesReceived,
                                       uint32_t* pulFramesChanged, uint32_t* pulTopLayersEncoded,
                                       uint32_t* pulTopLayersSent) = 0;
    virtual KvResult UpdateSubscriptionInfo(ASVideoSendHandle hChannel, const uint32_t* pulSubNum) = 0;
    virtual KvResult EnablePeriodKeyFrameRequest(ASVideoSendHandle hChannel, bool bEnable) = 0;
    virtual KvResult EnableOneAttendeeRecordFlag(ASVideoSendHandle hChannel, bool bEnable) = 0;
    // Narrows the request to one picture size, given as width and then height. ForceIDRFrame is
    // the form without a size.
    virtual KvResult ForceIDRFrameBySize(ASVideoSendHandle hChannel, uint32_t ulWidth, uint32_t ulHeight) = 0;
    virtual KvResult UpdatePerfCtrlInfo(ASVideoSendHandle hChannel, const PerfCtrlInfo* pInfo) = 0;
    virtual KvResult UpdateRtt(ASVideoSendHandle hChannel, uint32_t ulRttMs) = 0;
    virtual KvResult UpdateDownlinkBandwidth(ASVideoSendHandle hChannel, uint32_t ulBandwidth, uint16_t usLoss) = 0;
    // The three byte counts belong to a window of ulStatisticMs, so they become rates only
    // together with it: 250,000 bytes in 1000 ms is 2000 kbit/s, but the same bytes in 500 ms is
    // 4000. Pass the window that was measured, not a nominal one.
    virtual KvResult UpdateSwitchFeedback(ASVideoSendHandle hChannel, uint8_t uKind, uint32_t ulTotalBytes,
                                          uint32_t ulPassedBytes, uint32_t ulFecBytes, uint32_t ulStatisticMs) = 0;
    // ulNum counts entries, not bytes: for an array of three EncodeParam pass 3, not three times
    // its size. pInfo is a single structure that goes with the whole list.
    virtual KvResult SetEncodeParamList(ASVideoSendHandle hChannel, const EncodeParam* pParams, uint32_t ulNum,
                                        const EncodeControllerInfo* pInfo) = 0;
    virtual KvResult UpdateLevelThresold(ASVideoSendHandle hChannel, uint32_t ulLevelThreshold) = 0;
    // As in SetEncodeParamList, ulNum is the number of elements that pPoints leads to.
    virtual KvResult SetOperationPoints(ASVideoSendHandle hChannel, const OperationPoint* pPoints, uint32_t ulNum) = 0;
    virtual KvResult SetSenderMobile3GNetwork(ASVideoSendHandle hChannel, bool bFlag) = 0;
    // Separate from SetSenderMobile3GNetwork because the two ends can be on different networks.
    // Setting one says nothing about the other.
    virtual KvResult SetReceiverMobile3GNetwork(ASVideoSendHandle hChannel, bool bFlag) = 0;
    virtual KvResult SetVideoSourceProfile(ASVideoSendHandle hChannel, uint32_t ulProfile) = 0;
    virtual KvResult SetInitialPerfLevel(ASVideoSendHandle hChannel, uint32_t ulLevel) = 0;
    virtual KvResult SetRecordSelfFlag(ASVideoSendHandle hChannel, bool bFlag) = 0;
    virtual KvResult UpdateMaxSpatialNetworkBandwidth(ASVideoSendHandle hChannel, uint32_t ulBandwidth) = 0;

    virtual ~ASVideoSendChannel() = default;
};

// See IASRecvChannel.
class ASRecvChannel
{
public:
    // ulCodec selects the decoder; 0 is the usual one. Chroma upsampling gives sharper colour in views, but frames that
    // no send channel takes.
    virtual KvResult CreateRecvChannel(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                                       ASRecvHandle* phChannel) = 0;
    // Ends the receiver's handle, not those of its consumers: each view or sender connected to it
    // has its own Destroy in its own facade.
    virtual KvResult DestroyRecvChannel(ASRecvHandle hChannel) = 0;
    virtual KvResult DumpToLog(ASRecvHandle hChannel, const char* szTag) = 0;
    // Switches the sink's OnASRecvCursorData and OnASRecvASData.
    virtual KvResult EnableASDataCB(ASRecvHandle hChannel, uint8_t bEnable) = 0;
    // This engine has no such renderer: switching it on gives kNotImplemented.
    virtual KvResult EnableASData2PaneClientLiteCB(ASRecvHandle hChannel, uint8_t bEnable) = 0;
    virtual KvResult PauseASData2PaneClientLiteCB(ASRecvHandle hChannel) = 0;
    virtual KvResult ResumeASData2PaneClientLiteCB(ASRecvHandle hChannel) = 0;
    // Switches the sink's OnASRecvBitstream.
    virtual KvResult SetBitstreamObserver(ASRecvHandle hChannel, uint8_t bEnable) = 0;

    // ulArrivalMs is the caller's reading of when the packet came in. A 32-bit millisecond count
    // wraps after about 49.7 days, so intervals must come from unsigned subtraction: 5 minus
    // 0xFFFFFFFB gives 10 ms across the wrap, where a plain comparison would put the later packet
    // first.
    virtual KvResult ReceiveRTPPacket(ASRecvHandle hChannel, const uint8_t* pData, uint32_t ulLen,
                                      uint32_t ulArrivalMs) = 0;
    // ulType tells what the bytes are, since pData itself is untyped. The parse facades have the
    // same operation without ulReserved, so the argument lists are not interchangeable.
    virtual KvResult ReceiveExtensionData(ASRecvHandle hChannel, uint32_t ulType, const uint8_t* pData, uint32_t ulLen,
                                          uint32_t ulReserved) = 0;
    virtual KvResult UpdateRefNTPTimestamp(ASRecvHandle hChannel, uint64_t ullNTPTimestamp) = 0;
    // bEnable is a full uint32_t here, unlike the one-byte switches above, and GetFecConfig
    // returns it in the same width.
    virtual KvResult SetFecConfig(ASRecvHandle hChannel, uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(ASRecvHandle hChannel, uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult RecvChannelReserved(ASRecvHandle hChannel, uint32_t ulValue1, uint32_t ulValue2,
                                         uint32_t ulValue3) = 0;
    // Gives the last frame's time and the present time together, so that the idle time can be
    // taken from one clock: 12,500 minus 12,000 is 500 ms. Subtracting from a clock of the
    // caller's own could mix two time bases.
    virtual KvResult GetLastFrameTime(ASRecvHandle hChannel, uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    // Bytes are 64 bits wide and the rest 32, so the variables passed in have to match one by one.
    // pulBuffered has no counterpart in the parse facades.
    virtual KvResult GetStatistics(ASRecvHandle hChannel, uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes,
                                   uint32_t* pulFrames, uint32_t* pulMaxGapMs, uint32_t* pulBuffered) = 0;
    virtual KvResult GetDecodeInfo(ASRecvHandle hChannel, uint32_t* pulInfo) = 0;
    // An IDR frame decodes without any earlier frame, which makes it the point where a receiver
    // can start again after loss. ForceIDRFrame is the matching operation on a send channel.
    virtual KvResult AskForSendIDRFrame(ASRecvHandle hChannel) = 0;

    // Any number of consumers, also while frames flow; the results are IASTeeOutput's.
    virtual KvResult ConnectVideoSendChannel2(ASRecvHandle hChannel, VideoSend2Handle hSender) = 0;
    // The view comes from ASView::CreateView. One receiver can feed several views, each connected
    // by its own call.
    virtual KvResult ConnectASView(ASRecvHandle hChannel, ASViewHandle hView) = 0;
    // Passes a received share on to a sender. Create the receiver with bChromaUpsample false for
    // this, as no send channel takes upsampled frames. There is no matching operation for an
    // ASVideoSendHandle.
    virtual KvResult ConnectASSendChannel(ASRecvHandle hChannel, ASSendHandle hSender) = 0;
    // Names the consumer to remove because others may stay connected. ASCapture differs: there a
    // Disconnect removes whichever consumer it has.
    virtual KvResult DisconnectVideoSendChannel2(ASRecvHandle hChannel, VideoSend2Handle hSender) = 0;
    virtual KvResult DisconnectASView(ASRecvHandle hChannel, ASViewHandle hView) = 0;
    virtual KvResult DisconnectASSendChannel(ASRecvHandle hChannel, ASSendHandle hSender) = 0;

    virtual ~ASRecvChannel() = default;
};

// See IASVideoRecvChannel, and ASRecvChannel for the rest.
class ASVideoRecvChannel
{
public:
    // Has no chroma upsampling argument, unlike ASRecvChannel. ulCodec again selects the decoder.
    virtual KvResult CreateRecvChannel(uint32_t ulSSRC, uint32_t ulCodec, ASVideoRecvHandle* phChannel) = 0;
    virtual KvResult DestroyRecvChannel(ASVideoRecvHandle hChannel) = 0;
    virtual KvResult DumpToLog(ASVideoRecvHandle hChannel, const char* szTag) = 0;
    // Switches the sink's OnASVideoRecvCursorData and OnASVideoRecvASData.
    virtual KvResult EnableASDataCB(ASVideoRecvHandle hChannel, uint8_t bEnable) = 0;
    // This engine has no such renderer: switching it on gives kNotImplemented.
    virtual KvResult EnableASData2PaneClientLiteCB(ASVideoRecvHandle hChannel, uint8_t bEnable) = 0;
    virtual KvResult PauseASData2PaneClientLiteCB(ASVideoRecvHandle hChannel) = 0;
    virtual KvResult ResumeASData2PaneClientLiteCB(ASVideoRecvHandle hChannel) = 0;
    // Switches the sink's OnASVideoRecvBitstream.
    virtual KvResult SetBitstreamObserver(ASVideoRecvHandle hChannel, uint8_t bEnable) = 0;

    // Takes the arrival time from the caller, unlike ASVideoParseChannel, so a packet may wait in
    // a queue without its recorded arrival moving, provided the time was read on arrival.
    virtual KvResult ReceiveRTPPacket(ASVideoRecvHandle hChannel, const uint8_t* pData, uint32_t ulLen,
                                      uint32_t ulArrivalMs) = 0;
    virtual KvResult ReceiveExtensionData(ASVideoRecvHandle hChannel, uint32_t ulType, const uint8_t* pData,
                                          uint32_t ulLen, uint32_t ulReserved) = 0;
    virtual KvResult UpdateRefNTPTimestamp(ASVideoRecvHandle hChannel, uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetFecConfig(ASVideoRecvHandle hChannel, uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(ASVideoRecvHandle hChannel, uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult RecvChannelReserved(ASVideoRecvHandle hChannel, uint32_t ulValue1, uint32_t ulValue2,
                                         uint32_t ulValue3) = 0;
    // Subtract as unsigned, now minus last, so that the result stays right when the millisecond
    // count wraps between the two.
    virtual KvResult GetLastFrameTime(ASVideoRecvHandle hChannel, uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    virtual KvResult GetStatistics(ASVideoRecvHandle hChannel, uint32_t* pulWidth, uint32_t* pulHeight,
                                   uint64_t* pullBytes, uint32_t* pulFrames, uint32_t* pulMaxGapMs,
                                   uint32_t* pulBuffered) = 0;
    virtual KvResult GetDecodeInfo(ASVideoRecvHandle hChannel, uint32_t* pulInfo) = 0;
    virtual KvResult AskForSendIDRFrame(ASVideoRecvHandle hChannel) = 0;
    // A lasting switch, where AskForSendIDRFrame is a single request. ASRecvChannel offers just
    // the single request.
    virtual KvResult EnablePeriodIdrRequest(ASVideoRecvHandle hChannel, bool bEnable) = 0;
    virtual KvResult SetOldFrameSkip(ASVideoRecvHandle hChannel, uint32_t ulThreshold, uint32_t ulWindowMs) = 0;
    // The unnamed argument is as wide as a pointer: 32 bits in a 32-bit build, 64 in a 64-bit one.
    virtual KvResult RecvChannelReserved2(ASVideoRecvHandle hChannel, uintptr_t) = 0;

    virtual KvResult ConnectVideoSendChannel2(ASVideoRecvHandle hChannel, VideoSend2Handle hSender) = 0;
    virtual KvResult ConnectASView(ASVideoRecvHandle hChannel, ASViewHandle hView) = 0;
    // Takes the handle of an ASSendChannel even though the receiver is of the other kind. An
    // ASVideoSendHandle does not compile here.
    virtual KvResult ConnectASSendChannel(ASVideoRecvHandle hChannel, ASSendHandle hSender) = 0;
    virtual KvResult DisconnectVideoSendChannel2(ASVideoRecvHandle hChannel, VideoSend2Handle hSender) = 0;
    virtual KvResult DisconnectASView(ASVideoRecvHandle hChannel, ASViewHandle hView) = 0;
    virtual KvResult DisconnectASSendChannel(ASVideoRecvHandle hChannel, ASSendHandle hSender) = 0;

    virtual ~ASVideoRecvChannel() = default;
};

// See IASParseChannel.
class ASParseChannel
{
public:
    // A parse channel has no decoder choice and no Connect operations. What it can hand out is
    // switched by the two callbacks below, cursor data and bitstream, so use a receive channel
    // where pictures are needed.
    virtual KvResult CreateParseChannel(uint32_t ulSSRC, ASParseHandle* phChannel) = 0;
    virtual KvResult DestroyParseChannel(ASParseHandle hChannel) = 0;
    virtual KvResult DumpToLog(ASParseHandle hChannel, const char* szTag) = 0;
    // Switches the sink's OnASParseCursorData.
    virtual KvResult EnableASCursorDataCB(ASParseHandle hChannel, uint8_t bEnable) = 0;
    // Switches the sink's OnASParseBitstream.
    virtual KvResult SetBitstreamObserver(ASParseHandle hChannel, uint8_t bEnable) = 0;

    // Has no arrival argument, so code moved here from ASRecvChannel has to drop its last one.
    virtual KvResult ReceiveRTPPacket(ASParseHandle hChannel, const uint8_t* pData, uint32_t ulLen) = 0;
    virtual KvResult ReceiveExtensionData(ASParseHandle hChannel, uint32_t ulType, const uint8_t* pData,
                                          uint32_t ulLen) = 0;
    virtual KvResult UpdateRefNTPTimestamp(ASParseHandle hChannel, uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetFecConfig(ASParseHandle hChannel, uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(ASParseHandle hChannel, uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult ParseChannelReserved(ASParseHandle hChannel, uint32_t ulValue1, uint32_t ulValue2,
                                          uint32_t ulValue3) = 0;
    virtual KvResult GetLastFrameTime(ASParseHandle hChannel, uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    // One output shorter than the receive facades' version: the list ends at pulMaxGapMs.
    virtual KvResult GetStatistics(ASParseHandle hChannel, uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes,
                                   uint32_t* pulFrames, uint32_t* pulMaxGapMs) = 0;
    virtual KvResult AskForSendIDRFrame(ASParseHandle hChannel) = 0;

    virtual ~ASParseChannel() = default;
};

// See IASVideoParseChannel. A packet counts as arriving when it is passed in.
class ASVideoParseChannel
{
public:
    // Gives an ASVideoParseHandle, a type of its own, so the parse channels of the two kinds
    // cannot be mixed up by accident.
    virtual KvResult CreateParseChannel(uint32_t ulSSRC, ASVideoParseHandle* phChannel) = 0;
    virtual KvResult DestroyParseChannel(ASVideoParseHandle hChannel) = 0;
    virtual KvResult DumpToLog(ASVideoParseHandle hChannel, const char* szTag) = 0;
    // Switches the sink's OnASVideoParseCursorData.
    virtual KvResult EnableASCursorDataCB(ASVideoParseHandle hChannel, uint8_t bEnable) = 0;
    // Switches the sink's OnASVideoParseBitstream.
    virtual KvResult SetBitstreamObserver(ASVideoParseHandle hChannel, uint8_t bEnable) = 0;

    // Pass packets in as they come. Because the call itself marks the arrival, a packet that waits
    // 40 ms in the caller's queue counts as 40 ms late.
    virtual KvResult ReceiveRTPPacket(ASVideoParseHandle hChannel, const uint8_t* pData, uint32_t ulLen) = 0;
    virtual KvResult ReceiveExtensionData(ASVideoParseHandle hChannel, uint32_t ulType, const uint8_t* pData,
                                          uint32_t ulLen) = 0;
    virtual KvResult UpdateRefNTPTimestamp(ASVideoParseHandle hChannel, uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetFecConfig(ASVideoParseHandle hChannel, uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(ASVideoParseHandle hChannel, uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult ParseChannelReserved(ASVideoParseHandle hChannel, uint32_t ulValue1, uint32_t ulValue2,
                                          uint32_t ulValue3) = 0;
    virtual KvResult GetLastFrameTime(ASVideoParseHandle hChannel, uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    virtual KvResult GetStatistics(ASVideoParseHandle hChannel, uint32_t* pulWidth, uint32_t* pulHeight,
                                   uint64_t* pullBytes, uint32_t* pulFrames, uint32_t* pulMaxGapMs) = 0;
    virtual KvResult AskForSendIDRFrame(ASVideoParseHandle hChannel) = 0;
    // Present in this parse facade and not in ASParseChannel, as with the two receive facades.
    virtual KvResult EnablePeriodIdrRequest(ASVideoParseHandle hChannel, bool bEnable) = 0;

    virtual ~ASVideoParseChannel() = default;
};

} // namespace vantu
