/*
 * Declares a session that offers desktop sharing channels on top of the pooled session, which does
 * the registration, sending and RTCP work. CreateInstance builds it with a transport and a table
 * of channel functions.
 */
#pragma once

#include "core/component.h"
#include "transport/session/channel_factories.h"
#include "transport/session/pooled_session.h"

namespace vantu {

// The session of desktop sharing.
class CDSSession final : public CComponent<IDSSession>, public CPooledSession
{
public:
    [[nodiscard]] static KvResult CreateInstance(IRtpTransport* pTransport, IDSSession** ppSession,
                                                 const DSChannelFactories& factories = kDSChannels)
    {
        return CreateComponent<CDSSession>(ppSession, pTransport, factories);
    }

    CDSSession();
    // Returns true in every case. It has to run before a channel is created.
    [[nodiscard]] bool Init(IRtpTransport* pTransport, const DSChannelFactories& factories);

    KvResult CreateDSRecvChannel(uint32_t ulSSRC, uint32_t ulCodec, IASVideoRecvChannelObserver_RealTime* pObserver,
                                 IDSRecvChannel** ppChannel) override;
    KvResult CreateDSSendChannel(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                 IDSSendChannel** ppChannel) override;
    KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulLen) override { return ProcessRtcp(pData, ulLen); }

private:
    // The session's own copy, with null pointers until Init.
    DSChannelFactories m_factories{};
};

} // namespace vantu
