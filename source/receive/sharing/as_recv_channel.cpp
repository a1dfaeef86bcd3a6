/*
 * Receives sharing data, decodes it and sheds load when decoding falls behind. AdmitRecords
 * filters new records and queues them; DecodeControl then judges each record before it is decoded,
 * and under a heavy backlog lowers a temporal limit that both apply. That limit is the state they
 * share, under m_csTemporalLimit. DecodeFrame and AdmitRecords both reach the sender through
 * m_recovery.
 */
#include "receive/sharing/as_recv_channel.h"

#include "receive/channel/screen_backlog.h"

namespace vantu {

namespace {

constexpr ChannelKind kKind{"CASRecvChannel", RecvRole::kReceive, CRtpInfoLog::Family::kSharing,
                            PayloadFormat::kSharingData};

constexpr PlayBacklog kHeavyBacklog{40, 512 * 1024};
constexpr PlayBacklog kHopelessBacklog{60, 1024 * 1024};

// Count and bytes must both be above the limit, so many tiny records or a few huge ones are no
// backlog. With kHeavyBacklog, 50 records of 300 KB in all pass, and so do exactly 40 of any size,
// but 41 records of 600 KB exceed it.
bool Exceeds(PlayBacklog backlog, PlayBacklog limit)
{
    return backlog.ulCntBufferedBsData > limit.ulCntBufferedBsData && backlog.ulBytes > limit.ulBytes;
}

bool StartsAfresh(const BsRecord& record)
{
    // Lost pictures are queued as well, so the flag alone is not enough: an IDR picture with
    // missing data, or one that leans on another record, gives the decoder no fresh start.
    return record.i_flag == kIdrPicture && record.IsIntegrated() && record.RefersToItself();
}

} // namespace

KvResult CASRecvChannel::CreateInstance(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                                        IASRecvChannelObserver_RealTime* pObserver, ITimeSchedule* pTimeSchedule,
                                        ISessionObj* pSession, IASRecvChannel** ppOut)
{
    return CreateComponent<CASRecvChannel>(ppOut, ulSSRC, ulCodec, bChromaUpsample, pObserver, pTimeSchedule, pSession);
}

CASRecvChannel::CASRecvChannel() : CScreenReceiver(kKind, m_playcontroller) {}

bool CASRecvChannel::Init(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                          IASRecvChannelObserver_RealTime* pObserver, ITimeSchedule* pTimeSchedule,
                          ISessionObj* pSession)
{
    m_recovery.Init(ulSSRC, SendAsBlock<SharingRecoveryRequest>(pObserver));
    // Checks come before use: pTimeSchedule and pSession are dereferenced only in Start, which is
    // reached last and only if all before it succeeded.
    return CheckTimeSchedule(pTimeSchedule) && CheckSession(pSession) &&
           CheckInit("m_decoder", m_decoder.Init(ulCodec, bChromaUpsample, SendDecoderErrorsTo(pObserver))) &&
           CheckInit("m_playcontroller", m_playcontroller.Init()) &&
           Start(ulSSRC, SendFrameTimesTo(pObserver), *pTimeSchedule, *pSession);
}

// The decoder's rules refuse a picture whose reference was dropped, so the queue needs no mark of a cut. Where no IDR
// picture was kept, the sender is asked for one at once rather than when the next picture is refused.
void CASRecvChannel::AdmitRecords(BsRecordList records)
{
    // Copied first, because the list is filtered and moved from below. The list must not be empty,
    // as back() has no meaning then. The copy serves the request even if the limit removes that
    // very record.
    const BsRecord newest = records.back();
    bool bGoesOn = true;
    {
        const CAutoLock lock(m_csTemporalLimit);
        std::erase_if(records, std::bind_front(&CASRecvChannel::IsAboveTemporalLimit, this));
        // StartsAfresh tells the queue at which records it may be cut when it exceeds its bound.
        bGoesOn = QueueWithin(std::move(records), kMaxQueuedSharingData, &StartsAfresh);
    }
    // Asked for after the block has ended, so the temporal lock is not held during the request.
    if (!bGoesOn)
        m_recovery.AskForSendIDRFrame(newest);
}

// Tells whether the record is to be decoded, and updates the backlog in place when it thins out
// the queue.
bool CASRecvChannel::DecodeControl(const BsRecord& record, PlayBacklog& backlog)
{
    if (!Exceeds(backlog, kHeavyBacklog))
        return true;

    const CAutoLock lock(m_csTemporalLimit);
    // Each call that still finds a heavy backlog takes the limit down by one more, so layers go
    // step by step rather than all at once.
    if (m_uTemporalLimit > 0)
        LowerTemporalLimit(record);
    if (m_uTemporalLimit > 0) {
        // The caller's figures are replaced too, so that it goes on with the backlog as it is
        // after the discard.
        backlog = m_threadDecoding.DiscardIf(std::bind_front(&CASRecvChannel::IsAboveTemporalLimit, this));
        return !IsAboveTemporalLimit(record);
    }

    // At limit 0 no upper layer is left to give up. Between the two backlogs only base pictures
    // pass: one that meets 50 records of 700 KB is decoded, one that meets 61 records of 1100 KB
    // is not.
    if (!record.bBaseLayer) {
        TraceDrop("more than 40 frams and total size more than 512kbyte, drop incoming nonbase frame", record);
        return false;
    }
    if (Exceeds(backlog, kHopelessBacklog)) {
        TraceDrop("more than 60 frams and total size more than 1mbyte, drop incoming frame", record);
        return false;
    }
    return true;
}

void CASRecvChannel::LowerTemporalLimit(const BsRecord& record)
{
    uint8_t uHighest = m_uTemporalLimit;
    // Counting down from 255 would drop nothing for many calls, so the first call starts from the
    // highest layer present. If the record has temporal_id 1 and the queue holds 0, 2 and 3, the
    // limit becomes 2, and the next call makes it 1.
    if (uHighest == kNoTemporalLimit) {
        uHighest = record.temporal_id;
        m_threadDecoding.ForEach([&](const BsRecord& queued) { uHighest = std::max(uHighest, queued.temporal_id); });
    }
    // Stops at 0, since 0 - 1 stored in a uint8_t would be 255, which means no limit.
    m_uTemporalLimit = uHighest > 0 ? uHighest - 1 : 0;
    m_trace.Warning("DecodeControl(), buffered bitstream more than 40 frams and total size more than 512kbyte, discard "
                    "bs which temporal id greater than %d.",
                    m_uTemporalLimit);
}

void CASRecvChannel::TraceDrop(const char* szReason, const BsRecord& r) const
{
    m_trace.Warning(
        "DecodeControl(), temporal 0 process,buffered bitstream %s bitstream, layer_id =%6u,timestamp_90K =%u,"
        "bIntegrated =%d,datalen =%u,i_flag =%d,bBaseLayer =%d,temporal_id =%u,last_valid_pic_id =%6u.",
        szReason, r.layer_id, r.timestamp_90K, r.IsIntegrated(), r.Size(), r.i_flag, r.bBaseLayer, r.temporal_id,
        r.ref_layer_id);
}

std::optional<DecodedPicture> CASRecvChannel::DecodeFrame(const BsRecord& r, std::span<const uint8_t> bits)
{
    std::optional<DecodedPicture> picture = m_decoder.DecodeFrame(r, bits, m_recovery);
    if (picture) {
        TraceFinished(r, bits);
    } else {
        m_trace.Error("ProcessBsData() m_decoder.DecodeFrame failed! FRAME %12u,bIntegrated = %d, layer_id = %d, "
                      "last_valid_pic_id = %d, ref_i_id = %d, temporal_id = %d, bBase = %d, i_flag = %d",
                      r.timestamp_90K, r.IsIntegrated(), r.layer_id, r.ref_layer_id, r.ref_i_id, r.temporal_id,
                      r.bBaseLayer, r.i_flag);
    }
    return picture;
}

PlayTime CASRecvChannel::GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
{
    return m_playcontroller.GetPlayTime_Smooth(ulNow, ulRtpTimestamp, backlog);
}

bool CASRecvChannel::SkipRendering(uint32_t ulNow, PlayBacklog backlog)
{
    // Only the number of waiting records counts here; their bytes are left out.
    return m_playcontroller.SkipRendering(backlog.ulCntBufferedBsData, ulNow);
}

std::optional<uint32_t> CASRecvChannel::GetCursorPlayTime(uint32_t ulBuffered, uint32_t ulTimestamp, uint32_t ulNow)
{
    return m_playcontroller.GetCursorPlayTime(ulBuffered, ulTimestamp, ulNow);
}

} // namespace vantu
