#pragma once

#include "receive/channel/channel_front.h"
#include "receive/channel/layered_parse_body.h"
#include "transport/play/video_play_control.h"
#include "vantu/video_recv_channel.h"

namespace vantu {

// Follows one remote camera without decoding it.
class CVideoParseChannel final : public CChannelFront<IVideoParseChannel, CLayeredParseBody>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, IVideoParseChannelObserver_RealTime* pObserver,
                                                 ISessionObj* pSession, IVideoParseChannel** ppOut);

    CVideoParseChannel();
    // Before the channel is registered with its session, and so without the locks.
    [[nodiscard]] bool Init(uint32_t ulSSRC, IVideoParseChannelObserver_RealTime* pObserver,
                            ISessionObj* pSession) VANTU_NO_THREAD_SAFETY_ANALYSIS;

private:
    CVideoPlayControl m_playcontroller VANTU_GUARDED_BY(m_csPlay);
};

} // namespace vantu
