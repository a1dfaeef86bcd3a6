// API set 1, the facade: three engines, each with a sink of the host's and with facades that hand out handles.
// docs/host-guide.md lists the calls that a call, a share and a room call need.
//
// Rules for every facade:
// - An operation without a comment is the component's operation of the same name, with the handle in front.
// - Any thread may call, except that renderers, views and device detection are created and destroyed on a thread that
//   pumps window messages, as their components say. An operation gives its component operation's result.
// - A null handle gives kInvalidArgument; so does, with an error trace, a handle that the facade did not hand out or
//   has destroyed. A destroyed handle is refused only until its address is handed out again for a new one, which it
//   then names. Where an input of the host's own will do, a destroyed renderer or tile is the host's error: only the
//   last 64 renderers and tiles destroyed are refused there (vantu/veneer/video_renderers.h). A feature that the
//   component behind the handle lacks gives kNotImplemented, as does every reserved operation.
// - A data callback, the beautifier and StopOutput are switched on by the value 1 (true), and off by any other.
//   Switches of one handle that two threads make at once are made one after the other, except that one from a sink
//   of that handle gives kFailed, with an error trace, while another thread switches it: it cannot wait there.
//   Calls that only use an element (steering the camera, setting the background extractor, FeedI420Data) are not
//   refused and wait for no switch, but that a steer that finds no controller waits for the switch in progress
//   (RecreateCapture remakes the controller), unless it comes from a sink of that handle. A switch that takes an
//   element out waits for the calls that use it to end.
// - The handle check makes calls on different handles wait for nothing, but the channels of an engine share its
//   session: a packet of one room channel waits while one of another sends the session's report (SendRtcpPacket).
// - A Destroy refuses later calls on its handle at once and waits for those that other threads are making.
// - Never destroy a handle or an engine from a sink. A Destroy of a handle from any of its sinks or from its engine's
//   SendRtpPacket or SendRtcpPacket, and a Destroy of an engine from any of these, give kFailed with an error trace
//   and leave the handle or the engine live. A sharing send channel has no thread of its own and raises its sinks on
//   the thread of the share's capture or receive channel that feeds it, which that handle's Destroy would wait for:
//   from those sinks, that Destroy gives kFailed too, with an error trace of its own, and leaves the handle live. A
//   camera's send channel encodes on its own thread, so its sinks may destroy the capture or receive channel that
//   feeds it. OnVideoCapDeviceChange comes on the host's own window thread, and is not such a sink.
// - Do not connect or disconnect a handle while another thread connects, disconnects or switches it.
// - Disconnect a handle before destroying it, and destroy all handles before their engine.
// - A Destroy of a handle that a Connect... of any facade still connects, as producer or consumer (a capture, a
//   receive channel, a mixer, a still image or the login screen feeding a send channel, a room sender, a renderer, a
//   tile, a mixer's port or a view), is not refused: it disconnects the two first, with an error trace "STILL
//   CONNECTED!" that names both, and goes on as after a disconnect. Once it has returned, nothing of the handle
//   reaches a sink (a send channel sends no more), and the other end may be connected again.
// - An engine's Destroy destroys the handles left of it, every producer before what it feeds, each as its own Destroy
//   would (so disconnecting it first), with the error trace "HANDLE NOT BE DESTROYED!". A call on the engine, its
//   facades or its handles that another thread makes while the engine's Destroy runs is the host's error, and may
//   crash: unlike one that races a handle's own Destroy, which is refused or waited for.
#pragma once

#include "vantu/vantu.h"
#include "vantu/veneer/room_channels.h"
#include "vantu/veneer/sharing_channels.h"
#include "vantu/veneer/sharing_screen.h"
#include "vantu/veneer/sharing_sink.h"
#include "vantu/veneer/video_capture.h"
#include "vantu/veneer/video_channels.h"
#include "vantu/veneer/video_renderers.h"
#include "vantu/veneer/video_sinks.h"

namespace vantu {

// Camera video. The facades live as long as the engine.
class VideoEngine
{
public:
    virtual VideoSendChannel* GetVideoSendChannel() = 0;
    virtual VideoRecvChannel* GetVideoRecvChannel() = 0;
    virtual VideoParseChannel* GetVideoParseChannel() = 0;
    virtual VideoRenderer* GetVideoRenderer() = 0;
    virtual VideoWallRenderer* GetVideoWallRenderer() = 0;
    virtual VideoCapture* GetVideoCapture() = 0;

    // RTCP starts on. While it is off, packets are dropped in both directions.
    virtual KvResult EnableRtcp(bool bEnable) = 0;
    // kOk when it is on, kNothingDone when it is off.
    virtual KvResult IsRtcpEnabled() = 0;
    // One datagram that the peer's sink was given in SendRtcpPacket. Any thread. A malformed one is traced and skipped,
    // with kOk, and while RTCP is off every one is dropped so; a null one gives kInvalidArgument, with an error trace.
    virtual KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulDataLen) = 0;

    virtual ~VideoEngine() = default;
};

// Standards-based video for room systems. RTCP is as in VideoEngine.
class VideoEngine2
{
public:
    virtual VideoSendChannel2* GetVideoSendChannel2() = 0;
    virtual VideoRecvChannel2* GetVideoRecvChannel2() = 0;

    virtual KvResult EnableRtcp(bool bEnable) = 0;
    virtual KvResult IsRtcpEnabled() = 0;
    virtual KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulDataLen) = 0;

    virtual ~VideoEngine2() = default;
};

// Screen sharing. RTCP is as in VideoEngine.
class ASEngine
{
public:
    virtual ASSendChannel* GetASSendChannel() = 0;
    virtual ASRecvChannel* GetASRecvChannel() = 0;
    virtual ASParseChannel* GetASParseChannel() = 0;
    virtual ASVideoRecvChannel* GetASVideoRecvChannel() = 0;
    virtual ASVideoSendChannel* GetASVideoSendChannel() = 0;
    virtual ASVideoParseChannel* GetASVideoParseChannel() = 0;
    virtual ASView* GetASView() = 0;
    virtual ASCapture* GetASCapture() = 0;

    virtual KvResult EnableRtcp(bool bEnable) = 0;
    virtual KvResult IsRtcpEnabled() = 0;
    virtual KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulDataLen) = 0;

    virtual ~ASEngine() = default;
};

// What GetAPISet(kApiSetVeneer) returns. Any thread may call, and any number of engines may live together.
class GVeneer
{
public:
    // A sink must outlive its engine. With a null sink, packets and events are dropped. A Destroy refuses, as a facade
    // does, an engine that was not created here or is destroyed already.
    virtual KvResult CreateVideoEngine(VideoEngineSink* pSink, VideoEngine** ppEngine) = 0;
    virtual KvResult DestroyVideoEngine(VideoEngine* pEngine) = 0;
    virtual KvResult CreateVideoEngine2(VideoEngine2Sink* pSink, VideoEngine2** ppEngine) = 0;
    virtual KvResult DestroyVideoEngine2(VideoEngine2* pEngine) = 0;
    virtual KvResult CreateASEngine(ASEngineSink* pSink, ASEngine** ppEngine) = 0;
    virtual KvResult DestroyASEngine(ASEngine* pEngine) = 0;

    // As in GHelper (vantu/content.h). They need no engine.
    virtual KvResult CalcEncodeParam(const EncodeTierConfig* pTiers, uint32_t ulTierCount, bool bAsVideo,
                                     uint32_t* pulThresholds, EncodeParam* pLevels, uint32_t* pulLevelCount) = 0;
    virtual KvResult GetEncodeControllerCfg(uint32_t ulConnectType, uint32_t ulAppProfile,
                                            EncodeControllerInfo* pInfo) = 0;

protected:
    virtual ~GVeneer() = default;
};

} // namespace vantu
