// Sessions create the channels of one stream family and connect them to the host's network.
//
// A session holds no reference on its transport or its channels, nor they on it: release every channel before its
// session, and the session before its transport. Observers are borrowed for the life of their channel. A creating
// operation that fails leaves its out pointer untouched. Every operation may be called on any thread.
#pragma once

#include "vantu/base.h"

namespace vantu {

class IVideoFrameAllocator;

class IVideoSendChannel;
class IVideoRecvChannel;
class IVideoParseChannel;
class IVideoSendChannelObserver_RealTime;
class IVideoRecvChannelObserver_RealTime;
class IVideoParseChannelObserver_RealTime;

class IVideoSendChannel2;
class IVideoRecvChannel2;
class IVideoRecvChannel2Observer_RealTime;

class IASSendChannel;
class IASRecvChannel;
class IASParseChannel;
class IASVideoSendChannel;
class IASVideoRecvChannel;
class IASVideoParseChannel;
class IASSendChannelObserver_RealTime;
class IASRecvChannelObserver_RealTime;
class IASParseChannelObserver_RealTime;
class IASVideoRecvChannelObserver_RealTime;
class IASVideoParseChannelObserver_RealTime;

class IDSSendChannel;
class IDSRecvChannel;

// The way out to the network, implemented by the host. It is called on whichever thread sends, with engine locks
// held: copy the bytes and return. The engine does not act on the results.
class IRtpTransport
{
public:
    virtual KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) = 0;

    // The engine always passes 1 and 0 as the last two values.
    virtual KvResult SendRtcpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulParam1,
                                    uint32_t ulParam2) = 0;

protected:
    ~IRtpTransport() = default;
};

// Camera video: one send channel, and for each remote SSRC either a receive channel (which decodes) or a parse channel
// (which only reassembles). A second of either fails with kFailed.
class IVideoSession : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoSession> kIid{"7DFF29DE-301B-4C68-8654-7F30AAD72A76"};

    // ulMode selects the decoder. Without an allocator the channel uses the engine's shared one.
    virtual KvResult CreateVideoRecvChannel(uint32_t ulSSRC, uint32_t ulMode,
                                            IVideoRecvChannelObserver_RealTime* pObserver,
                                            IVideoFrameAllocator* pAllocator, IVideoRecvChannel** ppChannel) = 0;

    // ulProfile selects the encoder.
    virtual KvResult CreateVideoSendChannel(uint32_t ulSSRC, uint32_t ulProfile,
                                            IVideoSendChannelObserver_RealTime* pObserver,
                                            IVideoSendChannel** ppChannel) = 0;

    virtual KvResult CreateVideoParseChannel(uint32_t ulSSRC, IVideoParseChannelObserver_RealTime* pObserver,
                                             IVideoParseChannel** ppChannel) = 0;

    // Takes one received RTCP datagram, on any thread; sender reports reach the channel of their SSRC, for lip sync.
    // Malformed packets are traced and skipped, with kOk; a null datagram gives kInvalidArgument, with an error trace.
    virtual KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulLen) = 0;
};

// The values of ulType in IVideoSession2.
constexpr uint32_t kVideoChannelTypeH264 = 0;
constexpr uint32_t kVideoChannelTypeH263 = 1;

// Standards-based video for room systems: one send channel and one receive channel for each remote SSRC. While it has
// a send channel and packets flow, the session sends an RTCP report every ten seconds.
class IVideoSession2 : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoSession2> kIid{"A448A8EA-0A12-4183-A9D8-3C4C1EA1B4D6"};

    // bNoTimestamp is for peers whose RTP time stamps cannot be used; ulMode selects the decoder. Without an
    // allocator the channel uses the engine's shared one.
    virtual KvResult CreateVideoRecvChannel2(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType,
                                             uint32_t ulMode, IVideoRecvChannel2Observer_RealTime* pObserver,
                                             IVideoFrameAllocator* pAllocator, IVideoRecvChannel2** ppChannel) = 0;

    // ulProfile selects the encoder.
    virtual KvResult CreateVideoSendChannel2(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulType, uint32_t ulProfile,
                                             IVideoSendChannel2** ppChannel) = 0;

    // As IVideoSession::ReceiveRTCPPacket; FIR, PLI and SLI also make the send channel produce an IDR picture.
    virtual KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulLen) = 0;
};

// Application sharing, as sharing data or as video: one send channel of either kind, and for each remote SSRC one
// receive or parse channel of any kind. ulCodec selects the decoder and ulMode the encoder.
class IASSession : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASSession> kIid{"D33D629F-9F26-4EF6-A4AB-D281F0BB5266"};

    virtual KvResult CreateASRecvChannel(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                                         IASRecvChannelObserver_RealTime* pObserver, IASRecvChannel** ppChannel) = 0;
    virtual KvResult CreateASSendChannel(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                         IASSendChannel** ppChannel) = 0;
    virtual KvResult CreateASParseChannel(uint32_t ulSSRC, IASParseChannelObserver_RealTime* pObserver,
                                          IASParseChannel** ppChannel) = 0;

    virtual KvResult CreateASVideoRecvChannel(uint32_t ulSSRC, uint32_t ulCodec,
                                              IASVideoRecvChannelObserver_RealTime* pObserver,
                                              IASVideoRecvChannel** ppChannel) = 0;
    virtual KvResult CreateASVideoSendChannel(uint32_t ulSSRC, uint32_t ulMode,
                                              IASSendChannelObserver_RealTime* pObserver,
                                              IASVideoSendChannel** ppChannel) = 0;
    virtual KvResult CreateASVideoParseChannel(uint32_t ulSSRC, IASVideoParseChannelObserver_RealTime* pObserver,
                                               IASVideoParseChannel** ppChannel) = 0;

    // As IVideoSession::ReceiveRTCPPacket.
    virtual KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulLen) = 0;
};

// Desktop sharing: one send channel and one receive channel for each remote SSRC.
class IDSSession : public IKvUnknown
{
public:
    static constexpr InterfaceId<IDSSession> kIid{"27F6ACA6-2124-4ACE-8067-3F56895F803D"};

    virtual KvResult CreateDSRecvChannel(uint32_t ulSSRC, uint32_t ulCodec,
                                         IASVideoRecvChannelObserver_RealTime* pObserver,
                                         IDSRecvChannel** ppChannel) = 0;
    virtual KvResult CreateDSSendChannel(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                         IDSSendChannel** ppChannel) = 0;

    // As IVideoSession::ReceiveRTCPPacket.
    virtual KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulLen) = 0;
};

} // namespace vantu
