/*
 * Carries a received packet all the way to a shown picture, across three threads. TakeRtpPacket
 * checks, copies and queues it, ProcessPacket turns packets into records and offers them to the
 * derived class, and PlayRecord takes each queued record through decryption, decoding, waiting,
 * reporting and delivery. The state lock covers the decoder and the bit stream reports, the play
 * lock the play control. Where both are needed, the state lock is taken first. Neither is held
 * during the wait or the delivery.
 */
#include "receive/channel/recv_body.h"

#include "core/os/clock.h"

namespace vantu {

CRecvBody::CRecvBody(const ChannelKind& kind, CPlayControl& playControl)
    : CChannelBody(kind, playControl), m_oldFrames(m_trace),
      m_threadDecoding(Site("Thread_Decoding"), std::bind_front(&CRecvBody::PlayRecord, this)), m_rateLog(m_trace)
{}

bool CRecvBody::CheckTimeSchedule(const ITimeSchedule* pTimeSchedule) const
{
    if (!pTimeSchedule)
        m_trace.Error("Init() NULL == pTimeSchedule.");
    return pTimeSchedule != nullptr;
}

bool CRecvBody::Start(uint32_t ulSSRC, FrameTimeSink frameTimes, ITimeSchedule& timeSchedule, ISessionObj& session)
{
    if (!m_intake.Init(ulSSRC))
        return false;
    // Set before the decoding thread starts, since ReportDue reads it there without a lock.
    m_frameTimes = std::move(frameTimes);
    if (!m_threadDecoding.Start(&timeSchedule)) {
        m_trace.Error("Init() m_threadDecoding Create failed.");
        return false;
    }
    // Registration comes last, so a start that fails on the way has registered nothing.
    Register(ulSSRC, session);
    return true;
}

void CRecvBody::Uninit()
{
    CChannelBody::Uninit();
    m_threadDecoding.Stop();
}

KvResult CRecvBody::TakeRtpPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs)
{
    if (!CheckRtpSize(pData, ulLen))
        return kInvalidArgument;
    const std::span bytes(pData, ulLen);
    if (!m_intake.Accepts(Site("ReceiveRTPPacket"), bytes))
        return kNothingDone;

    // Counted once the packet is accepted, so the bytes stay in the statistics even if the copy
    // below cannot be had.
    m_statistics.AddBytes(ulLen);
    BufferPtr pBuffer = CopyToPool("ReceiveRTPPacket", bytes);
    if (!pBuffer)
        return kOutOfMemory;
    m_intake.TraceReceived(bytes);
    QueuePacket("ReceiveRTPPacket", {QueuedPacket::Kind::kRtp, std::move(pBuffer), ulArrivalMs});
    return kOk;
}

KvResult CRecvBody::ReadDecodeInfo(uint32_t* pulInfo)
{
    if (!pulInfo) {
        m_trace.Error("GetDecodeInfo() invalid argument. pulInfo is empty.");
        return kInvalidArgument;
    }
    // ProcessBsData holds this lock while it decodes, so the call may have to wait for a picture
    // to be finished. The caller's value is written only on success.
    const CAutoLock lock(m_csState);
    const std::optional<tovDecodeInfo> info = Decoder().GetDecodeInfo();
    if (!info) {
        m_trace.Error("GetDecodeInfo() m_decoder.GetDecodeInfo failed!");
        return kFailed;
    }
    *pulInfo = info->ulInfo;
    return kOk;
}

void CRecvBody::ProcessPacket(const QueuedPacket& packet)
{
    using enum CRecvRateLog::Packet;
    // Only packets that Accepts has let through may be queued as RTP: the parse result is used
    // here without a check.
    const uint8_t pt = RtpParsePacket(packet.pBuffer->Bytes())->pt;
    const auto kind = pt == m_kind.MediaPayloadType() ? kMedia : pt == m_intake.FecPayloadType() ? kFec : kOther;
    m_rateLog.UpdateRecvStat(m_ulSSRC, kind, packet.pBuffer->DataLength(), packet.ulArrivalMs);

    // Many packets complete no picture, and the derived class is not bothered with an empty list.
    if (BsRecordList records = Depacketise(packet.pBuffer); !records.empty())
        AdmitRecords(std::move(records));
}

bool CRecvBody::QueueWithin(BsRecordList records, PlayBacklog bound, bool (*restarts)(const BsRecord&))
{
    const auto pushed = m_threadDecoding.PushWithin(std::move(records), bound, restarts, std::nullopt);
    m_trace.Info("OnTaskProcess() m_listBsData.size() = %u,m_ulBsDataTotalSize = %u.",
                 pushed.backlog.ulCntBufferedBsData, pushed.backlog.ulBytes);
    if (pushed.ulDropped == 0)
        return true;
    m_trace.Warning("OnTaskProcess() the decoding thread has fallen behind: %u pictures of %u bytes dropped, %s. "
                    "ssrc = %u.",
                    pushed.ulDropped, pushed.ulDroppedBytes,
                    pushed.bKeptRestart ? "the rest goes on from an IDR picture" : "none kept", m_ulSSRC);
    return pushed.bKeptRestart;
}

void CRecvBody::PlayRecord(const BsRecord& record, PlayBacklog backlog)
{
    // DecodeControl may shorten this method's own copy of the backlog, and the steps below then
    // schedule and render by the shortened one.
    if (!DecodeControl(record, backlog))
        return;
    std::optional<DueFrame> frame = ProcessBsData(record, backlog);
    // By now the picture is decoded and the state lock is free, so other threads can reach the
    // decoder during the wait. If the wait fails, the picture is neither reported nor shown.
    if (!frame || !m_threadDecoding.WaitForPlayTime(frame->playTime.ulDelayMs))
        return;
    ReportDue(record, *frame);
    // Old pictures are left out only here, after decoding and reporting, so the decoder still sees
    // every record that got this far.
    if (!m_oldFrames.Skips(record.timestamp_90K))
        Show(record, frame->picture, backlog);
}

std::optional<CRecvBody::DueFrame> CRecvBody::ProcessBsData(const BsRecord& record, PlayBacklog backlog)
{
    const CAutoLock lock(m_csState);
    std::optional<ClearBitstream> bits = m_decryptor.Decrypt(record);
    if (!bits)
        return std::nullopt;

    TraceBeginning(record);
    std::optional<DecodedPicture> picture = DecodeFrame(record, bits->bytes);
    if (!picture)
        return std::nullopt;

    // Worked out after decoding, so the time that decoding took has already passed and is not
    // added to the delay. This takes the play lock inside the state lock; the reverse order
    // elsewhere could deadlock.
    const PlayTime playTime = SchedulePlay(record, backlog);
    if (!ReportsWhenDue())
        ReportBitstream(record, bits->bytes, RegionSize(picture->rgnValid), playTime);
    // The clear bytes travel with the picture because ReportDue may need them after the wait. They
    // are moved only after the report above has read them.
    return DueFrame{std::move(*picture), std::move(*bits), playTime};
}

PlayTime CRecvBody::SchedulePlay(const BsRecord& record, PlayBacklog backlog)
{
    const CAutoLock lock(m_csPlay);
    const uint32_t ulNow = NowMs();
    const PlayTime playTime = GetPlayTime(ulNow, record.timestamp_90K, backlog);
    TracePlayTime(Site("ProcessBsData"), playTime, record.timestamp_90K, ulNow);
    return playTime;
}

void CRecvBody::ReportDue(const BsRecord& record, DueFrame& frame)
{
    // The wait is over, so a bit stream reported from here on carries no delay.
    frame.playTime.ulDelayMs = 0;
    if (ReportsWhenDue()) {
        const CAutoLock lock(m_csState);
        ReportBitstream(record, frame.bits.bytes, RegionSize(frame.picture.rgnValid), frame.playTime);
    }
    if (m_frameTimes && frame.playTime.bNtpValid)
        m_frameTimes(frame.playTime.ullFrameNTPTimeMs);
}

void CRecvBody::Show(const BsRecord& record, const DecodedPicture& picture, PlayBacklog backlog)
{
    const uint32_t ulNow = NowMs();
    // The lock lives only as long as this if statement, so Deliver runs without it and a slow
    // output does not block others that need the play control.
    if (const CAutoLock lock(m_csPlay); SkipRendering(ulNow, backlog))
        return;

    Deliver(record, picture, ulNow);
    const uint32_t ulElapsedMs = NowMs() - ulNow;
    // Reached only by delivered pictures; those that SkipRendering turns down are not counted as
    // frames.
    m_statistics.AddFrame(record.ShownSize(RegionSize(picture.rgnValid)), ulNow, backlog.ulCntBufferedBsData);
    {
        const CAutoLock lock(m_csPlay);
        // Feeds the measured cost of delivery back to the play control that schedules the pictures
        // to come.
        m_playControl.UpdateDeliverTime(ulElapsedMs);
    }
    m_trace.Info("Thread_Decoding() %s use time = %u.",
                 m_kind.IsCamera() ? "CVideoOutput::DoDeliverVideo" : "CASOutput::DoDeliverASData", ulElapsedMs);
}

} // namespace vantu
