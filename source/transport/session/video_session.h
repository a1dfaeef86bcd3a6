/*
 * Joins the public session interface to the pooled session base. CreateInstance passes the
 * transport and the factory table to CreateComponent, the same two arguments that Init stores, and
 * the creation methods then work from that table. Incoming RTCP goes straight to the base, which
 * parses it.
 */
#pragma once

#include "core/component.h"
#include "transport/session/channel_factories.h"
#include "transport/session/pooled_session.h"

namespace vantu {

// The session of camera video.
class CVideoSession final : public CComponent<IVideoSession>, public CPooledSession
{
public:
    [[nodiscard]] static KvResult CreateInstance(IRtpTransport* pTransport, IVideoSession** ppSession,
                                                 const VideoChannelFactories& factories = kVideoChannels)
    {
        return CreateComponent<CVideoSession>(ppSession, pTransport, factories);
    }

    CVideoSession();
    [[nodiscard]] bool Init(IRtpTransport* pTransport, const VideoChannelFactories& factories);

    KvResult CreateVideoRecvChannel(uint32_t ulSSRC, uint32_t ulMode, IVideoRecvChannelObserver_RealTime* pObserver,
                                    IVideoFrameAllocator* pAllocator, IVideoRecvChannel** ppChannel) override;
    KvResult CreateVideoSendChannel(uint32_t ulSSRC, uint32_t ulProfile, IVideoSendChannelObserver_RealTime* pObserver,
                                    IVideoSendChannel** ppChannel) override;
    KvResult CreateVideoParseChannel(uint32_t ulSSRC, IVideoParseChannelObserver_RealTime* pObserver,
                                     IVideoParseChannel** ppChannel) override;
    KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulLen) override { return ProcessRtcp(pData, ulLen); }

private:
    // Copied in Init and read by the creation methods without a lock of its own, so it must not
    // change once channels are being created.
    VideoChannelFactories m_factories{};
};

} // namespace vantu
