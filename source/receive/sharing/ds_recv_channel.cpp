#include "receive/sharing/ds_recv_channel.h"

namespace vantu {

namespace {

constexpr ChannelKind kKind{"CDSRecvChannel", RecvRole::kReceive, CRtpInfoLog::Family::kDesktop,
                            PayloadFormat::kLayeredVideo};

} // namespace

KvResult CDSRecvChannel::CreateInstance(uint32_t ulSSRC, uint32_t ulCodec,
                                        IASVideoRecvChannelObserver_RealTime* pObserver, ITimeSchedule* pTimeSchedule,
                                        ISessionObj* pSession, IDSRecvChannel** ppOut)
{
    return CreateComponent<CDSRecvChannel>(ppOut, ulSSRC, ulCodec, pObserver, pTimeSchedule, pSession);
}

CDSRecvChannel::CDSRecvChannel() : CScreenVideoReceiver(kKind, "CDSDecoder") {}

bool CDSRecvChannel::Init(uint32_t ulSSRC, uint32_t ulCodec, IASVideoRecvChannelObserver_RealTime* pObserver,
                          ITimeSchedule* pTimeSchedule, ISessionObj* pSession)
{
    return InitWithCodec(ulSSRC, WantsHardware(ulCodec) ? kTovCodecScreenHardware : kTovCodecScreen, pObserver,
                         pTimeSchedule, pSession);
}

KvResult CDSRecvChannel::SetDisableAvSync(bool bDisable)
{
    const CAutoLock lock(m_csPlay);
    m_bDisableAvSync = bDisable;
    m_trace.Info("SetDisableAvSync() ssrc = %d, bDisable = %d.", m_ulSSRC, bDisable);
    return kOk;
}

PlayTime CDSRecvChannel::GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
{
    return m_playcontroller.GetPlayTime_Smooth(m_bDisableAvSync, ulNow, ulRtpTimestamp, backlog);
}

std::optional<uint32_t> CDSRecvChannel::GetCursorPlayTime(uint32_t ulBuffered, uint32_t ulTimestamp, uint32_t ulNow)
{
    return m_playcontroller.GetCursorPlayTime(ulBuffered, ulTimestamp, ulNow);
}

} // namespace vantu
