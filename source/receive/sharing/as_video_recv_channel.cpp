/*
 * Receives a screen shared as video and holds its threads back until play-out may begin. Packets
 * move the play control towards that point, and an audio reference ends the hold directly.
 * Admitted records also feed a jitter measure, which goes to the observer at a limited rate.
 */
#include "receive/sharing/as_video_recv_channel.h"

namespace vantu {

namespace {

constexpr ChannelKind kKind{"CASVideoRecvChannel", RecvRole::kReceive, CRtpInfoLog::Family::kSharing,
                            PayloadFormat::kLayeredVideo};

constexpr uint32_t kJitterReportPeriodMs = 1000;
constexpr uint32_t kMaxReportedJitterMs = 5000;

} // namespace

KvResult CASVideoRecvChannel::CreateInstance(uint32_t ulSSRC, uint32_t ulCodec,
                                             IASVideoRecvChannelObserver_RealTime* pObserver,
                                             ITimeSchedule* pTimeSchedule, ISessionObj* pSession,
                                             IASVideoRecvChannel** ppOut)
{
    return CreateComponent<CASVideoRecvChannel>(ppOut, ulSSRC, ulCodec, pObserver, pTimeSchedule, pSession);
}

CASVideoRecvChannel::CASVideoRecvChannel() : CScreenVideoReceiver(kKind, "CASVideoDecoder") {}

bool CASVideoRecvChannel::Init(uint32_t ulSSRC, uint32_t ulCodec, IASVideoRecvChannelObserver_RealTime* pObserver,
                               ITimeSchedule* pTimeSchedule, ISessionObj* pSession)
{
    m_pObserver = pObserver;
    // The observer and the hold are set before InitWithCodec, so both are in place once the
    // channel runs.
    HoldThreads(true);
    const tovCodecKind codec = WantsHardware(ulCodec) ? kTovCodecScreenVideoHardware : kTovCodecScreenVideo;
    return InitWithCodec(ulSSRC, codec, pObserver, pTimeSchedule, pSession);
}

void CASVideoRecvChannel::ProcessPacket(const QueuedPacket& packet)
{
    // Until play-out begins, each packet advances the play control and renews or lifts the hold;
    // later packets skip this. The lock ends with the if statement, so the packet itself is
    // processed without it, held threads or not.
    if (const CAutoLock lock(m_csPlay); !m_playcontroller.IsPlaying()) {
        m_playcontroller.UpdateParseFrame(NowMs());
        HoldThreads(!m_playcontroller.IsPlaying());
    }
    CRecvBody::ProcessPacket(packet);
}

void CASVideoRecvChannel::OnAdmitted(const BsRecordList& records)
{
    const uint32_t ulNow = NowMs();
    // The records of one call share one arrival time. They are counted even without an observer.
    for (const BsRecord& record : records)
        m_iat.UpdateIat(record.timestamp_90K, ulNow);
    // The null test comes first, so the rate limit is not used up when nobody listens. A jitter of
    // 7200 ms is reported as 5000.
    if (m_pObserver && m_jitterReports.Allows(ulNow, kJitterReportPeriodMs))
        // The observer's answer is not looked at.
        (void)m_pObserver->OnArrivalJitter(std::min(m_iat.GetJitterMs(), kMaxReportedJitterMs));
}

void CASVideoRecvChannel::StoreAudioReference(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow)
{
    m_playcontroller.UpdateRefNTPTimestamp(ulNtpLow, ulNtpHigh, ulNow);
    // Lifts the hold without asking IsPlaying, unlike ProcessPacket.
    HoldThreads(false);
}

// The number of buffered records is ignored; this play control needs only the two times.
std::optional<uint32_t> CASVideoRecvChannel::GetCursorPlayTime(uint32_t, uint32_t ulTimestamp, uint32_t ulNow)
{
    return m_playcontroller.GetCursorPlayTime(ulTimestamp, ulNow);
}

} // namespace vantu
