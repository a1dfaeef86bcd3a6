// The channels that take one remote camera stream: one decodes and shows it, the other only follows it.
#pragma once

#include "vantu/channel.h"
#include "vantu/video_frame.h"

namespace vantu {

// Called on the session's task worker, the channel's decoding thread or the thread of AskForSendIDRFrame.
// The observer must outlive the channel; its results are ignored.
class IVideoRecvChannelObserver_RealTime
{
public:
    // A 6-byte block that the host carries to the sender's IVideoSendChannel::RecoverSequence.
    virtual KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) = 0;
    // The sender's NTP time, in ms, of the frame that is due now; only once a sender report has arrived.
    virtual KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) = 0;
    // ulLen counts the terminating zero.
    virtual KvResult OnDecoderError(const char* szText, uint32_t ulLen) = 0;

protected:
    ~IVideoRecvChannelObserver_RealTime() = default;
};

// Turns the RTP packets of one SSRC into video frames, delivered from the channel's own thread at their play time.
// Any thread may call any operation. Also answers IDumpInfo.
class IVideoRecvChannel : public IVideoOutput
{
public:
    static constexpr InterfaceId<IVideoRecvChannel> kIid{"8FAB9EC3-D24A-45CB-A799-DAEDF484C426"};

    // Copies and queues a packet of at most 2048 bytes. kNothingDone when it is not for this channel.
    // The packets must be those of one spatial layer at a time.
    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) = 0;
    // The NTP time (32.32) of the audio that is being played now; pictures follow it.
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
    // Neither is referenced: keep it alive until it is replaced, by null for none, or the channel is gone.
    virtual KvResult SetBitstreamDecryption(IBitstreamEncryptionFilter* pDecryption) = 0;
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    // Packets of the FEC payload type (110 at first) always serve recovery. Enabling FEC makes the channel refuse
    // packets that are neither media nor FEC. kInvalidArgument for a negative type.
    virtual KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    // Always kNotImplemented.
    virtual KvResult Reserved(uint32_t, uint32_t, uint32_t) = 0;
    // Both on the engine's millisecond clock. kNothingDone, with only pulNowMs written, before the first frame.
    virtual KvResult GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    // The size of the last frame as shown, RTP bytes and frames so far, the largest gap between two frames since it
    // was last read, and the frames that wait for the decoder. Every pointer may be null.
    virtual KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes, uint32_t* pulFrames,
                                   uint32_t* pulMaxGapMs, uint32_t* pulBuffered) = 0;
    // Switches the decoder's post-processing, and marks the frames as wanting directional cubic upscaling.
    virtual KvResult EnablePostprocess(bool bEnable) = 0;
    // Asks the sender for an IDR picture whenever none has come for 30 s.
    virtual KvResult EnablePeriodIdrRequest(bool bEnable) = 0;
    // The codec's decode-information word.
    virtual KvResult GetDecodeInfo(uint32_t* pulInfo) = 0;
    // Raises an IDR request through the observer, provided that a frame has reached the decoder.
    virtual KvResult AskForSendIDRFrame() = 0;
    // For the next ulWindowMs, frames with an RTP time stamp before ulThreshold are decoded but not shown.
    virtual KvResult SetOldFrameSkip(uint32_t ulThreshold, uint32_t ulWindowMs) = 0;
};

class IVideoParseChannelObserver_RealTime
{
public:
    // As for IVideoRecvChannelObserver_RealTime.
    virtual KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) = 0;

protected:
    ~IVideoParseChannelObserver_RealTime() = default;
};

// Follows a stream without decoding it: asks for recovery like a receive channel, keeps statistics and reports the
// clear bit streams, all on the session's task worker. Operations mean what they do in IVideoRecvChannel, with parsed
// frames in place of shown ones. Also answers IDumpInfo.
class IVideoParseChannel : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoParseChannel> kIid{"B69D8CB8-0174-4F96-8659-10E31BBA14AF"};

    // Checks only the length; a packet that is not for this channel is dropped later.
    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen) = 0;
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetBitstreamDecryption(IBitstreamEncryptionFilter* pDecryption) = 0;
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    virtual KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult Reserved(uint32_t, uint32_t, uint32_t) = 0;
    virtual KvResult GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    virtual KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes, uint32_t* pulFrames,
                                   uint32_t* pulMaxGapMs) = 0;
    virtual KvResult EnablePeriodIdrRequest(bool bEnable) = 0;
    virtual KvResult AskForSendIDRFrame() = 0;
};

} // namespace vantu
