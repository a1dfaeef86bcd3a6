#include "receive/channel/layered_recv_body.h"

#include "core/os/clock.h"
#include "receive/channel/screen_backlog.h"

namespace vantu {
namespace {

// How many camera pictures may wait for the decoding thread. Far more than a channel that keeps up ever holds: over
// 3 s of three spatial layers at 30 pictures a second. The bytes keep a 32-bit host's memory safe from a far end that
// sends faster than the channel decodes.
constexpr PlayBacklog kMaxQueuedCameraPictures{.ulCntBufferedBsData = 300, .ulBytes = 8 << 20};

} // namespace

CLayeredRecvBody::CLayeredRecvBody(const ChannelKind& kind, CLayeredPlayControl& playControl)
    : CRecvBody(kind, playControl), m_recovery(m_trace), m_layeredPlay(playControl),
      m_helper(kind.IsCamera() ? CVideoDecodeHelper::kCameraClass : CVideoDecodeHelper::kSharingClass)
{}

PlayTime CLayeredRecvBody::GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
{
    return m_layeredPlay.GetPlayTime_Smooth(ulNow, ulRtpTimestamp, backlog);
}

void CLayeredRecvBody::AdmitRecords(BsRecordList records)
{
    BsRecordList admitted;
    for (BsRecord& record : records) {
        if (Admits(record))
            admitted.push_back(std::move(record));
    }
    if (admitted.empty())
        return;
    OnAdmitted(admitted);
    const BsRecord newest = admitted.back();
    const PlayBacklog bound = m_kind.IsCamera() ? kMaxQueuedCameraPictures : kMaxQueuedScreenVideo;
    if (QueueWithin(std::move(admitted), bound, &CVideoDecodeHelper::StartsAfresh))
        return;
    // The pictures after the cut are judged as after a loss, and the stream is asked to start afresh.
    m_helper.Forget();
    m_recovery.RequestRecovering(m_helper.RequestFor(newest));
}

// A shared desktop has no picture that it could do without.
bool CLayeredRecvBody::Admits(const BsRecord& record)
{
    const bool bDesktop = m_kind.family == CRtpInfoLog::Family::kDesktop;
    if (IsCongested(record))
        return false;
    if (!bDesktop && !m_helper.PerCheckDecodable(record)) {
        m_trace.Error("ProcessRtpPacket() m_decoder.PerCheckDecodable failed!");
        return false;
    }

    const bool bDecodable = m_helper.CheckDecodable(record);
    m_helper.UpdateResult(record, bDecodable);
    const bool bFirstPicture = std::exchange(m_bFirstPicture, false);
    if (!bDecodable) {
        if (record.bBaseLayer || bFirstPicture || bDesktop)
            m_recovery.RequestRecovering(m_helper.RequestFor(record));
        return false;
    }

    m_trace.Info("ProcessRtpPacket(), layer_id_dec, layer_id = %d, ref_layer_id = %d, rtp_timestamp = %d, nowtime = %d",
                 record.layer_id, record.ref_layer_id, record.timestamp_90K / kRtpVideoTicksPerMs, NowMs());
    m_recovery.RequestPeriodIdrRequest(record);
    return true;
}

bool CLayeredRecvBody::IsCongested(const BsRecord& record) const
{
    const CAutoLock lock(m_csPlay);
    return !PassesCongestionGate({record.timestamp_90K, record.Size(), record.IsIntegrated(), record.layer_id,
                                  record.spatial_id, record.ref_layer_id, record.bBaseLayer, record.bIDRLayer});
}

// Only a decoded picture lowers the lag level, and the highest level admits none. Without this a backlog that failed to
// decode would freeze the stream for good.
bool CLayeredRecvBody::DecodeControl(const BsRecord&, PlayBacklog& backlog)
{
    if (backlog.ulCntBufferedBsData == 0) {
        const CAutoLock lock(m_csPlay);
        m_layeredPlay.ClearLagLevel();
    }
    return true;
}

std::optional<DecodedPicture> CLayeredRecvBody::DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits)
{
    std::optional<DecodedPicture> picture = Decode(record, bits);
    if (!picture && Codec().NeedsIdr())
        m_recovery.RequestIdrAfterError(record, "decoder");
    return picture;
}

void CLayeredRecvBody::DumpCodec(const char* szTag)
{
    Decoder().DumpToLog(szTag);
    m_helper.DumpToLog(szTag);
}

} // namespace vantu
