/*
 * Follows a screen shared as video and gives its observer cursors that are already matched to the
 * play-out clock. A cursor is decoded, checked against the play control and converted to
 * milliseconds. The audio reference feeds the same play control, which m_csPlay guards.
 */
#include "receive/sharing/as_video_parse_channel.h"

#include "core/os/clock.h"

namespace vantu {

namespace {

constexpr ChannelKind kKind{"CASVideoParseChannel", RecvRole::kParse, CRtpInfoLog::Family::kSharing,
                            PayloadFormat::kLayeredVideo};

} // namespace

KvResult CASVideoParseChannel::CreateInstance(uint32_t ulSSRC, IASVideoParseChannelObserver_RealTime* pObserver,
                                              ISessionObj* pSession, IASVideoParseChannel** ppOut)
{
    return CreateComponent<CASVideoParseChannel>(ppOut, ulSSRC, pObserver, pSession);
}

CASVideoParseChannel::CASVideoParseChannel() : CScreenParser(kKind, m_playcontroller) {}

bool CASVideoParseChannel::Init(uint32_t ulSSRC, IASVideoParseChannelObserver_RealTime* pObserver,
                                ISessionObj* pSession)
{
    return CheckInit("m_playcontroller", m_playcontroller.Init()) && Start(ulSSRC, SendAsFields(pObserver), pSession);
}

// Decoding comes before the time check, so even a cursor that is then skipped has passed through
// m_cursor.
std::optional<ASCursor> CASVideoParseChannel::ProcessCursorBsData(const CursorRecord& record)
{
    std::optional<ASCursor> cursor = m_cursor.Decode("ProcessCursorBsData", record);
    if (!cursor)
        return std::nullopt;

    // The lock lasts to the end of the if statement. It is taken while m_csState is held, an order
    // that other code must keep to avoid a deadlock.
    if (const CAutoLock lock(m_csPlay); !m_playcontroller.GetCursorPlayTime(record.ulTimestamp, NowMs())) {
        m_trace.Info("ProcessCursorBsData() skip cursor.ulTimestamp = %u.", record.ulTimestamp);
        return std::nullopt;
    }
    // The division drops the remainder: at 90 ticks per millisecond, 180045 becomes 2000.
    cursor->ulTimestamp = record.ulTimestamp / kRtpVideoTicksPerMs;
    return cursor;
}

void CASVideoParseChannel::StoreAudioReference(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow)
{
    m_playcontroller.UpdateRefNTPTimestamp(ulNtpLow, ulNtpHigh, ulNow);
}

void CASVideoParseChannel::Inquire()
{
    // The base does its part before m_csPlay is taken for the play control.
    CScreenParser::Inquire();
    const CAutoLock lock(m_csPlay);
    m_playcontroller.Inquire();
}

} // namespace vantu
