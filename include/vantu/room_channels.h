// The channels of standards-based video, for room systems: H.264 as in RFC 6184, and H.263 as in RFC 2190.
#pragma once

#include "vantu/channel.h"
#include "vantu/encode_param.h"
#include "vantu/video_frame.h"

namespace vantu {

// Values of H264Capability::packetization.
constexpr uint32_t kPacketizationSingleNal = 0;
constexpr uint32_t kPacketizationNonInterleaved = 1;

// What the far end can decode, as ITU-T H.241 announces it.
struct H264Capability
{
    struct CodecCap
    {
        uint32_t profile;
        uint32_t level;
        uint32_t max_bitrate;
        uint32_t max_mbps;
        uint32_t max_smbps;
        uint32_t max_fs;
        uint32_t max_dpb;
        uint32_t max_br_and_cpb;
        uint32_t max_nal_unit_size;
    } codec_cap;
    uint32_t packetization;
};

// Encodes the newest frame on a thread of its own: as content when the frame is marked kFrameSharingContent, and as
// camera video otherwise. Any thread may call. Also answers IVideoInputGuard, IDumpInfo and its codec's profile
// interface. The H.263 channel takes frames, but sends nothing.
class IVideoSendChannel2 : public IVideoInput
{
public:
    static constexpr InterfaceId<IVideoSendChannel2> kIid{"3FF79C64-D874-40F6-9DE7-EB7650A68DF2"};

    // The NTP time of this moment, for the session's sender reports.
    virtual KvResult UpdateNTPTimestamp(uint64_t ullNtpTime) = 0;
    // At most one every 500 ms.
    virtual KvResult SendIDRFrame() = 0;
    // In bit/s.
    virtual KvResult SetMaxBitrate(uint32_t ulMaxBitrate) = 0;
    virtual KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) = 0;
};

class IVideoSendChannel2_H264Profile : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoSendChannel2_H264Profile> kIid{"99868DF3-8770-4C00-A392-7DE2F93DFD34"};

    // Also in mid-call.
    virtual KvResult SetCapabilityParameter(const H264Capability* pCapability) = 0;
    // Whether content has a stream of its own (H.239).
    virtual KvResult Set239Flag(bool b239) = 0;
};

class IVideoSendChannel2_H263Profile : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoSendChannel2_H263Profile> kIid{"58FB50C0-3E17-41DC-A0C3-5BFBF57C2B99"};
};

// Called on the channel's parsing and decoding threads. It must outlive the channel; its results are ignored.
class IVideoRecvChannel2Observer_RealTime
{
public:
    // The host should ask the far end for an IDR picture.
    virtual KvResult OnAskForRecoverSequence() = 0;
    // The sender's NTP time, in ms, of the frame that is due now; only once a sender report has arrived.
    virtual KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) = 0;
    // Holds its place in the interface; never called.
    virtual KvResult OnRecvEvent(uint32_t ulValue1, uint32_t ulValue2) = 0;

protected:
    ~IVideoRecvChannel2Observer_RealTime() = default;
};

// Turns the RTP packets of one SSRC into I420 frames. Any thread may call. Also answers IDumpInfo.
class IVideoRecvChannel2 : public IVideoOutput
{
public:
    static constexpr InterfaceId<IVideoRecvChannel2> kIid{"E80B9C5E-4D7E-4222-AD01-A2EF57223931"};

    // Copies and queues a packet of at most 2048 bytes. kNothingDone when it is not for this channel.
    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) = 0;
    // The NTP time (32.32) of the audio that is being played now; pictures follow it.
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
};

} // namespace vantu
