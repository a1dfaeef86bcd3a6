/*
 * Learns the size of each sharing-data picture by parsing it, and decodes cursors beside it, for
 * an observer that needs no image. Control comes in through the overrides that the base calls:
 * ParseFrame for a picture, GetPlayTime for its time, ProcessCursorBsData for a cursor. Init has
 * to succeed before any of them is of use.
 */
#include "receive/sharing/as_parse_channel.h"

namespace vantu {

namespace {

constexpr ChannelKind kKind{"CASParseChannel", RecvRole::kParse, CRtpInfoLog::Family::kSharing,
                            PayloadFormat::kSharingData};

} // namespace

KvResult CASParseChannel::CreateInstance(uint32_t ulSSRC, IASParseChannelObserver_RealTime* pObserver,
                                         ISessionObj* pSession, IASParseChannel** ppOut)
{
    return CreateComponent<CASParseChannel>(ppOut, ulSSRC, pObserver, pSession);
}

// The base receives m_playcontroller before that member is constructed, so its constructor may
// bind the reference but must not call through it.
CASParseChannel::CASParseChannel() : CScreenParser(kKind, m_playcontroller) {}

bool CASParseChannel::Init(uint32_t ulSSRC, IASParseChannelObserver_RealTime* pObserver, ISessionObj* pSession)
{
    m_recovery.Init(ulSSRC, SendAsBlock<SharingRecoveryRequest>(pObserver));
    // The chain stops at the first failure, so pSession is dereferenced only once CheckSession has
    // accepted it, and Start runs last, with parser and play control ready.
    return CheckSession(pSession) && CheckInit("m_parser", Decoder().InitParser(kTovCodecScreen)) &&
           CheckInit("m_playcontroller", m_playcontroller.Init()) && Start(ulSSRC, *pSession);
}

std::optional<VideoSize> CASParseChannel::ParseFrame(const BsRecord& r, std::span<const uint8_t> bits)
{
    // The size comes from the valid region, not from the whole picture. The parser gets m_recovery
    // with every record.
    if (const std::optional<CSharingCodec::Output> output = m_parser.Run(r, bits, m_recovery))
        return RegionSize(ValidRegionOf(output->picture));

    m_trace.Error("ProcessBsData() m_parser.ParseFrame failed! ssrc = %u, FRAME %12u,bIntegrated = %d, layer_id = %d, "
                  "last_valid_pic_id = %d, ref_i_id = %d, temporal_id = %d, bBase = %d, i_flag = %d",
                  m_ulSSRC, r.timestamp_90K, r.IsIntegrated(), r.layer_id, r.ref_layer_id, r.ref_i_id, r.temporal_id,
                  r.bBaseLayer, r.i_flag);
    return std::nullopt;
}

PlayTime CASParseChannel::GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
{
    return m_playcontroller.GetPlayTime_Smooth(ulNow, ulRtpTimestamp, backlog);
}

std::optional<ASCursor> CASParseChannel::ProcessCursorBsData(const CursorRecord& record)
{
    std::optional<ASCursor> cursor = m_cursor.Decode("ProcessExtensionData", record);
    // The record's time stamp is handed on undivided, unlike that of CASVideoParseChannel.
    if (cursor)
        cursor->ulTimestamp = record.ulTimestamp;
    return cursor;
}

} // namespace vantu
