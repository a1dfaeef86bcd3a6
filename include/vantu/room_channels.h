// The channels of standards-based video, for room systems: H.264 as in RFC 6184, and H.263 as in RFC 2190.
#pragma once

#include "vantu/channel.h"
#include "vantu/encode_param.h"
#include "vantu/video_frame.h"

namespace vantu {

// Values of H264Capability::packetization.
constexpr uint32_t kPacketizationSingleNal = 0;      // no NAL unit is longer than 1100 bytes
constexpr uint32_t kPacketizationNonInterleaved = 1; // units of more than 1400 bytes are sent in fragments

// A profile or level may be given as its profile_idc or level_idc, shifted left by this.
constexpr uint32_t kH264IdcShift = 16;

// What the far end can decode, as ITU-T H.241 announces it. The five limits after max_bitrate can only raise those of
// the level; 0 leaves them.
struct H264Capability
{
    struct CodecCap
    {
        // An H.241 mask (0x40 Baseline, 0x20 Main, 0x08 High; the highest bit wins) or a shifted profile_idc. Any other
        // profile gets High; 0 keeps the one set before.
        uint32_t profile;
        // An H.241 value (15 for level 1, 71 for 3.1, 85 for 4) or a shifted level_idc. Any unknown one means 5.1.
        uint32_t level;
        uint32_t max_bitrate;       // bit/s, as for SetMaxBitrate
        uint32_t max_mbps;          // in 500 macroblocks per second
        uint32_t max_smbps;         // the same for static macroblocks; not used
        uint32_t max_fs;            // in 256 macroblocks
        uint32_t max_dpb;           // in 32768 bytes
        uint32_t max_br_and_cpb;    // in 30000 bit/s
        uint32_t max_nal_unit_size; // bytes; 0 for no limit. The encoder cannot keep one below 440
    } codec_cap;
    uint32_t packetization;
};
static_assert(sizeof(H264Capability) == 40);

// Encodes the newest frame on a thread of its own: as content when the frame is marked kFrameSharingContent, and as
// camera video otherwise. Any thread may call. Also answers IVideoInputGuard, IDumpInfo and its codec's profile
// interface. The H.263 channel takes frames, but sends nothing.
class IVideoSendChannel2 : public IVideoInput
{
public:
    static constexpr InterfaceId<IVideoSendChannel2> kIid{"3FF79C64-D874-40F6-9DE7-EB7650A68DF2"};

    // The NTP time of this moment, for the session's sender reports.
    virtual KvResult UpdateNTPTimestamp(uint64_t ullNtpTime) = 0;
    // Makes the next picture an IDR picture; ignored within 500 ms of the last request, the far end's included.
    virtual KvResult SendIDRFrame() = 0;
    // In bit/s; 0 leaves only the capability's limit. This and the operations below wait for the frame in progress.
    virtual KvResult SetMaxBitrate(uint32_t ulMaxBitrate) = 0;
    // kInvalidArgument for a record that breaks its rules. Load takes the camera no lower than the top of its smallest
    // picture size, and this stream has only one.
    virtual KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) = 0;
};

class IVideoSendChannel2_H264Profile : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoSendChannel2_H264Profile> kIid{"99868DF3-8770-4C00-A392-7DE2F93DFD34"};

    // Nothing is sent before the first call; later ones apply from the next frame. kFailed for an unknown
    // packetization.
    virtual KvResult SetCapabilityParameter(const H264Capability* pCapability) = 0;
    // Whether content has a stream of its own (H.239), which makes it larger and slower where the level forces a
    // choice.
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
    // The host should ask the far end for an IDR picture. At most once in 500 ms.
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

    // Copies and queues a packet; its arrival time, on any millisecond clock, serves the jitter in reports.
    // kNothingDone when it is not for this channel; kInvalidArgument for none, or one over 65,535 bytes, larger than
    // any datagram.
    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) = 0;
    // The NTP time (32.32) of the audio that is being played now; pictures follow it.
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
};

} // namespace vantu
