// The facades of standards-based video, one handle for each SSRC. vantu/veneer.h has the rules for all facades.
#pragma once

#include "vantu/room_channels.h"
#include "vantu/session.h"
#include "vantu/veneer/handles.h"

namespace vantu {

// See IVideoSendChannel2. It takes one source at a time (a still image, the login screen, a mixer, a received stream or
// a received share), fits it to the far end's capability, and sends the newest picture 30 times a second, also after
// the source is disconnected.
class VideoSendChannel2
{
public:
    // ulType is kVideoChannelTypeH264 or kVideoChannelTypeH263 (vantu/session.h); ulProfile selects the encoder.
    virtual KvResult CreateSendChannel(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulType, uint32_t ulProfile,
                                       VideoSend2Handle* phChannel) = 0;
    virtual KvResult DestroySendChannel(VideoSend2Handle hChannel) = 0;
    virtual KvResult DumpToLog(VideoSend2Handle hChannel, const char* szTag) = 0;
    virtual KvResult UpdateNTPTimestamp(VideoSend2Handle hChannel, uint64_t ullNtpTime) = 0;
    virtual KvResult SendIDRFrame(VideoSend2Handle hChannel) = 0;
    // Both operations of IVideoSendChannel2_H264Profile.
    virtual KvResult SetCapabilityParameter(VideoSend2Handle hChannel, const H264Capability* pCapability,
                                            bool b239) = 0;
    virtual KvResult SetMaxBitrate(VideoSend2Handle hChannel, uint32_t ulMaxBitrate) = 0;
    virtual KvResult UpdatePerfCtrlInfo(VideoSend2Handle hChannel, const PerfCtrlInfo* pInfo) = 0;

    // Overlay pictures, with the fields of EffectorPicDesc (vantu/video_filters.h).
    virtual KvResult AddPicture(VideoSend2Handle hChannel, uint32_t ulId, const uint8_t* pPicData, uint32_t ulWidth,
                                uint32_t ulHeight, float fLeft, float fTop, float fRight, float fBottom) = 0;
    virtual KvResult DelPicture(VideoSend2Handle hChannel, uint32_t ulId) = 0;
    // Copies one I420 picture in. kInputOwned while a source is connected.
    virtual KvResult InsertOneFrame(VideoSend2Handle hChannel, const uint8_t* pPicture, uint32_t ulWidth,
                                    uint32_t ulHeight, bool bSharingContent) = 0;

    virtual ~VideoSendChannel2() = default;
};

// See IVideoRecvChannel2.
class VideoRecvChannel2
{
public:
    // As IVideoSession2::CreateVideoRecvChannel2.
    virtual KvResult CreateRecvChannel(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType,
                                       uint32_t ulMode, VideoRecv2Handle* phChannel) = 0;
    virtual KvResult DestroyRecvChannel(VideoRecv2Handle hChannel) = 0;
    virtual KvResult DumpToLog(VideoRecv2Handle hChannel, const char* szTag) = 0;
    virtual KvResult ReceiveRTPPacket(VideoRecv2Handle hChannel, const uint8_t* pData, uint32_t ulLen,
                                      uint32_t ulArrivalMs) = 0;
    virtual KvResult UpdateRefNTPTimestamp(VideoRecv2Handle hChannel, uint64_t ullNTPTimestamp) = 0;

    // Switches the sink's OnRecv2VideoData.
    virtual KvResult EnableVideoDataCB(VideoRecv2Handle hChannel, uint8_t bEnable) = 0;
    // Relays the pictures into a camera sender of a VideoEngine; the results are IVideoTeeOutput's.
    virtual KvResult ConnectToSendChannel(VideoRecv2Handle hChannel, VideoSendHandle hSender) = 0;
    virtual KvResult DisconnectFromSendChannel(VideoRecv2Handle hChannel, VideoSendHandle hSender) = 0;

    virtual ~VideoRecvChannel2() = default;
};

} // namespace vantu
