/*
 * Does the work that receive and parse channels share. Register ties the channel to its session;
 * packets then pass through the queue to ProcessPacket, which a derived body supplies. Time
 * references go to the play control under the play lock, while the host's filter and observer are
 * exchanged under the state lock that also covers their use. Uninit undoes the registration and
 * has to run before destruction.
 */
#include "receive/channel/channel_body.h"

#include "core/arithmetic.h"
#include "core/os/clock.h"
#include "core/time/ntp.h"
#include "receive/channel/packet_checks.h"

#include <cinttypes>

namespace vantu {

// The members are initialised in the order of their declaration, so m_kind and m_trace must stay
// declared ahead of the intake and the decryptor, which are built from them.
CChannelBody::CChannelBody(const ChannelKind& kind, CPlayControl& playControl)
    : m_kind(kind), m_trace{this, kind.szClass}, m_intake(m_trace, kind),
      m_packets([this](const QueuedPacket& packet) { ProcessPacket(packet); }), m_decryptor(m_trace),
      m_playControl(playControl)
{}

bool CChannelBody::CheckSession(const ISessionObj* pSession) const
{
    if (!pSession)
        m_trace.Error("Init() NULL == %s", m_kind.IsCamera() ? "pVideoSession." : "pSessionObj!");
    return pSession != nullptr;
}

// Hands the result through unchanged, so that Init can chain several checks with && and stop at
// the first failure, which is then the only one traced.
bool CChannelBody::CheckInit(const char* szMember, bool bSucceeded) const
{
    if (!bSucceeded)
        m_trace.Error("Init() %s.Init() failed!", szMember);
    return bSucceeded;
}

void CChannelBody::Register(uint32_t ulSSRC, ISessionObj& session)
{
    m_ulSSRC = ulSSRC;
    m_pSession = &session;
    m_pPacketPool = &session.GetBufferPool();
    m_packets.Start(session.GetTaskWorker());
    // Registration comes last: from here on the session can call this object, which by now has its
    // SSRC, its pool and a started queue.
    session.RegisterRecv(ulSSRC, this, m_kind.role);
}

void CChannelBody::Uninit()
{
    // The queue stops before the intake is shut down, because processing a queued packet uses the
    // intake.
    m_packets.Stop();
    m_intake.Uninit();
    // The session is still null when Init failed before Register, and then there is nothing to
    // unregister.
    if (m_pSession)
        m_pSession->UnregisterRecv(m_ulSSRC, m_kind.role);
}

void CChannelBody::UpdateAudioReference(uint64_t ullNTPTimestamp)
{
    uint32_t ulNow = 0;
    {
        const CAutoLock lock(m_csPlay);
        // The clock is read inside the lock, so two callers store their references in the order in
        // which they took the time. Tracing waits until the lock is released.
        ulNow = NowMs();
        StoreAudioReference(LowWord(ullNTPTimestamp), HighWord(ullNTPTimestamp), ulNow);
    }
    const TraceSite site = Site("UpdateRefNTPTimestamp");
    if (m_kind.family == CRtpInfoLog::Family::kDesktop) {
        // The desktop share's text has never ended in a full stop.
        site.Info("ssrc = %d, ullNTPTimestamp = %" PRIu64 ", ullNTPTimeMs = %" PRIu64 ", now = %u", m_ulSSRC,
                  ullNTPTimestamp, NtpToMs(ullNTPTimestamp), ulNow);
    } else if (m_kind.IsLayered()) {
        site.Info("ssrc = %d, ullNTPTimestamp = %" PRIu64 ", ullNTPTimeMs = %" PRIu64 ", now = %u.", m_ulSSRC,
                  ullNTPTimestamp, NtpToMs(ullNTPTimestamp), ulNow);
    } else {
        site.Info("ssrc = %d, ullNTPTimestamp = %" PRIu64 ", now = %u.", m_ulSSRC, ullNTPTimestamp, ulNow);
    }
}

void CChannelBody::StoreAudioReference(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow)
{
    m_playControl.UpdateRefNTPTimestamp(ulNtpLow, ulNtpHigh, ulNow);
}

void CChannelBody::SyncNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulRtpTimestamp)
{
    const TraceSite site = Site("SyncNTPTimestamp");
    // Joined only for the trace: a low word of 7 and a high word of 5 give 5 * 2^32 + 7 =
    // 21474836487. The play control takes the two halves as they came.
    const uint64_t ullNtp = JoinWords(ulNtpLow, ulNtpHigh);
    if (m_kind.IsLayered()) {
        site.Info("ssrc = %d, ntp_ts = %" PRIu64 ", ntp_high = %u, ntp_low = %u, rtp_ts = %u.", m_ulSSRC, ullNtp,
                  ulNtpHigh, ulNtpLow, ulRtpTimestamp);
    } else {
        site.Info("ssrc = %d, ntp_ts = %" PRIu64 ", rtp_ts = %u.", m_ulSSRC, ullNtp, ulRtpTimestamp);
    }
    const CAutoLock lock(m_csPlay);
    m_playControl.SyncNTPTimestamp(ulNtpLow, ulNtpHigh, ulRtpTimestamp, NowMs());
}

void CChannelBody::SetDecryption(IBitstreamEncryptionFilter* pDecryption)
{
    // Decryption holds this lock too, so once the call returns no picture is still going through
    // the previous filter.
    const CAutoLock lock(m_csState);
    m_decryptor.SetFilter(pDecryption);
}

void CChannelBody::SetObserver(IBitstreamObserver_RealTime* pObserver)
{
    // ReportBitstream needs the same lock, so after the return the previous observer is no longer
    // being called. Null turns the reports off.
    const CAutoLock lock(m_csState);
    m_pBitstreamObserver = pObserver;
}

void CChannelBody::Dump(const char* szTag)
{
    const CAutoLock lock(m_csState);
    m_trace.Info("DumpToLog() [%s],ssrc = %u", szTag, m_ulSSRC);
    DumpCodec(szTag);
    m_intake.DumpToLog(szTag);
    DumpCursor(szTag);
    // The play lock is taken second. The opposite order could deadlock with a thread that holds
    // the state lock and waits for this one.
    const CAutoLock play(m_csPlay);
    m_playControl.DumpToLog(szTag);
}

bool CChannelBody::CheckRtpSize(const uint8_t* pData, uint32_t ulLen) const
{
    return CheckPacketFits(Site("ReceiveRTPPacket"), pData, ulLen,
                           m_kind.IsCamera() ? "MAX_RTPPACKET_SIZE_VIDEO" : "MAX_RTPPACKET_SIZE_AS");
}

BufferPtr CChannelBody::CopyToPool(const char* szOperation, std::span<const uint8_t> bytes) const
{
    return CopyPacket(Site(szOperation), bytes, *m_pPacketPool);
}

void CChannelBody::QueuePacket(const char* szOperation, QueuedPacket packet)
{
    // The packet is moved into the queue. A value in return means that packets were dropped; this
    // is traced, but the caller gets no error.
    if (const std::optional<CPacketQueue::Dropped> dropped = m_packets.Push(std::move(packet)))
        Site(szOperation)
            .Warning("the task worker has fallen behind: %u packets of %u bytes dropped. ssrc = %u.", dropped->ulCount,
                     dropped->ulBytes, m_ulSSRC);
}

std::optional<BsRecord> CChannelBody::LastRecordOfCodec()
{
    // The record is returned by value, so the caller can go on using it after the lock is
    // released.
    const CAutoLock lock(m_csState);
    return Decoder().LastRecord();
}

void CChannelBody::ReportBitstream(const BsRecord& record, std::span<const uint8_t> bits, VideoSize size,
                                   const PlayTime& playTime) const
{
    if (!m_pBitstreamObserver)
        return;
    const VideoSize logicalSize = record.LogicalSize(size);
    // Carries the picture's own size as well as the logical size that the record derives from it.
    // It is a local, so the pointer given to the observer is good only during the call.
    const BitstreamPictureInfo info{size.ulWidth,     size.ulHeight,     record.layer_id,     record.spatial_id,
                                    record.bIDRLayer, record.bBaseLayer, logicalSize.ulWidth, logicalSize.ulHeight};
    // The observer's answer is not looked at.
    (void)m_pBitstreamObserver->OnBitstream(
        bits.data(), static_cast<uint32_t>(bits.size()), record.RotationDegrees(), playTime.ulDelayMs, 0,
        playTime.bNtpValid, LowWord(playTime.ullFrameNTPTimeMs), HighWord(playTime.ullFrameNTPTimeMs), &info);
}

void CChannelBody::TraceBeginning(const BsRecord& r) const
{
    // Channels without layered video trace the timestamp, the temporal layer and the reference
    // fields; layered ones trace the spatial layer and the IDR flag instead.
    if (!m_kind.IsLayered()) {
        m_trace.Info("ProcessBsData, layer_id_dec, FRAME %12u begin decoding, bIntegrated = %d, layer_id = %d, "
                     "last_valid_pic_id = %d, ref_i_id = %d, temporal_id = %d, bBase = %d, i_flag = %d",
                     r.timestamp_90K, r.IsIntegrated(), r.layer_id, r.ref_layer_id, r.ref_i_id, r.temporal_id,
                     r.bBaseLayer, r.i_flag);
        return;
    }
    // Only a camera channel in the parse role says "parsing". A layered parse channel of another
    // family still says "decoding".
    m_trace.Info("ProcessBsData, layer_id_dec, begin %s, spatial_id = %d, layer_id = %d, ref_layer_id = %d, "
                 "bBase= %d, bIDR = %d",
                 m_kind.IsCamera() && !m_kind.Decodes() ? "parsing" : "decoding", r.spatial_id, r.layer_id,
                 r.ref_layer_id, r.bBaseLayer, r.bIDRLayer);
}

void CChannelBody::TraceFinished(const BsRecord& record, std::span<const uint8_t> bits) const
{
    m_trace.Info("ProcessBsData(), layer_id = %d, ulBsDataLen = %zu", record.layer_id, bits.size());
}

} // namespace vantu
