/*
 * Joins the public application sharing interface to the pooled session, which supplies locking,
 * registration, buffers and a worker thread. A session comes from CreateInstance, and its channels
 * are then made through the interface. Received RTCP goes straight to the base class, which passes
 * sender reports on to the registered receivers.
 */
#pragma once

#include "core/component.h"
#include "transport/session/channel_factories.h"
#include "transport/session/pooled_session.h"

namespace vantu {

// The session of application sharing, as sharing data and as video.
class CASSession final : public CComponent<IASSession>, public CPooledSession
{
public:
    // The default table makes the engine's own channels. A caller with another table gets the same
    // session logic around different channels.
    [[nodiscard]] static KvResult CreateInstance(IRtpTransport* pTransport, IASSession** ppSession,
                                                 const ASChannelFactories& factories = kASChannels)
    {
        return CreateComponent<CASSession>(ppSession, pTransport, factories);
    }

    CASSession();
    // Must run before any channel is requested, as it fills the table that the Create methods call
    // through.
    [[nodiscard]] bool Init(IRtpTransport* pTransport, const ASChannelFactories& factories);

    KvResult CreateASRecvChannel(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                                 IASRecvChannelObserver_RealTime* pObserver, IASRecvChannel** ppChannel) override;
    KvResult CreateASSendChannel(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                 IASSendChannel** ppChannel) override;
    KvResult CreateASParseChannel(uint32_t ulSSRC, IASParseChannelObserver_RealTime* pObserver,
                                  IASParseChannel** ppChannel) override;
    KvResult CreateASVideoRecvChannel(uint32_t ulSSRC, uint32_t ulCodec,
                                      IASVideoRecvChannelObserver_RealTime* pObserver,
                                      IASVideoRecvChannel** ppChannel) override;
    KvResult CreateASVideoSendChannel(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                      IASVideoSendChannel** ppChannel) override;
    KvResult CreateASVideoParseChannel(uint32_t ulSSRC, IASVideoParseChannelObserver_RealTime* pObserver,
                                       IASVideoParseChannel** ppChannel) override;
    KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulLen) override { return ProcessRtcp(pData, ulLen); }

private:
    // Copied from the caller's table, so that table need not outlive Init. Its pointers are null
    // before that.
    ASChannelFactories m_factories{};
};

} // namespace vantu
