/*
 * Sets up the channel that follows a layered camera stream: it names the channel's fixed kind,
 * readies the play control and then starts the shared parse body with the observer as the target
 * of its recovery requests.
 */
#include "receive/camera/video_parse_channel.h"

namespace vantu {

namespace {

constexpr ChannelKind kKind{"CVideoParseChannel", RecvRole::kParse, CRtpInfoLog::Family::kCamera,
                            PayloadFormat::kLayeredVideo};

} // namespace

KvResult CVideoParseChannel::CreateInstance(uint32_t ulSSRC, IVideoParseChannelObserver_RealTime* pObserver,
                                            ISessionObj* pSession, IVideoParseChannel** ppOut)
{
    return CreateComponent<CVideoParseChannel>(ppOut, ulSSRC, pObserver, pSession);
}

CVideoParseChannel::CVideoParseChannel() : CChannelFront(kKind, m_playcontroller) {}

bool CVideoParseChannel::Init(uint32_t ulSSRC, IVideoParseChannelObserver_RealTime* pObserver, ISessionObj* pSession)
{
    // The && keeps Start from running on a play control that failed to initialise.
    return CheckInit("m_playcontroller", m_playcontroller.Init()) &&
           Start(ulSSRC, SendAsBlock<VideoRecoveryRequest>(pObserver), pSession);
}

} // namespace vantu
