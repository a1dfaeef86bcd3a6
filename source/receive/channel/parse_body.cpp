/*
 * Takes packets on the host's thread, queues copies, and on the worker turns them into parsed
 * records, statistics and reports. ProcessPacket holds the state lock for a whole packet, while it
 * is depacketised and its records are decrypted and parsed one by one. SchedulePlay takes the play
 * lock inside the state lock, so taking the two in the opposite order elsewhere could deadlock.
 */
#include "receive/channel/parse_body.h"

#include "core/os/clock.h"

#include <cinttypes>

namespace vantu {

namespace {

constexpr uint32_t kInquiryPeriodMs = 30000;

} // namespace

bool CParseBody::Start(uint32_t ulSSRC, ISessionObj& session)
{
    // The only step that can fail comes first, so a failed Start leaves nothing registered.
    if (!m_intake.Init(ulSSRC))
        return false;
    m_inquiries.Restart(NowMs());
    Register(ulSSRC, session);
    return true;
}

KvResult CParseBody::TakeRtpPacket(const uint8_t* pData, uint32_t ulLen, uint32_t)
{
    if (!CheckRtpSize(pData, ulLen))
        return kInvalidArgument;
    return QueueCopy("ReceiveRTPPacket", QueuedPacket::Kind::kRtp, {pData, ulLen});
}

KvResult CParseBody::QueueCopy(const char* szOperation, QueuedPacket::Kind kind, std::span<const uint8_t> bytes)
{
    BufferPtr pBuffer = CopyToPool(szOperation, bytes);
    if (!pBuffer)
        return kOutOfMemory;
    // From here kOk means that the packet was handed to the queue, not that it was parsed; later
    // failures do not reach this caller.
    QueuePacket(szOperation, {kind, std::move(pBuffer)});
    return kOk;
}

void CParseBody::OnHostPoll()
{
    // The worker holds the same lock while it processes a packet, so this call may wait for that
    // packet to finish.
    const CAutoLock lock(m_csState);
    if (m_inquiries.Allows(NowMs(), kInquiryPeriodMs))
        Inquire();
}

void CParseBody::Inquire()
{
    m_trace.Warning("Inquire(), ssrc = %u,%s.size() = %zu", m_ulSSRC,
                    m_kind.IsCamera() ? "m_listRTPBuffers" : "m_listParsingTasks", m_packets.Size());
    m_intake.Inquire();
}

void CParseBody::ProcessPacket(const QueuedPacket& packet)
{
    const CAutoLock lock(m_csState);
    if (packet.kind == QueuedPacket::Kind::kRtp)
        ProcessRTPPacket(packet.pBuffer);
    else
        ProcessExtensionData(packet.pBuffer);
}

void CParseBody::ProcessRTPPacket(const BufferPtr& pBuffer)
{
    if (!m_intake.Accepts(Site("ProcessRTPPacket"), pBuffer->Bytes()))
        return;
    // Counts the whole RTP packet, once accepted, even if it completes no record.
    m_statistics.AddBytes(pBuffer->DataLength());
    for (const BsRecord& record : Depacketise(pBuffer))
        ProcessBsData(record);
}

void CParseBody::ProcessBsData(const BsRecord& record)
{
    const std::optional<ClearBitstream> bits = m_decryptor.Decrypt(record);
    if (!bits)
        return;

    TraceBeginning(record);
    const std::optional<VideoSize> size = ParseFrame(record, bits->bytes);
    // A record that fails to decrypt or parse is not counted as a frame, so the gap runs on across
    // it: with frames parsed at 0 and 80 ms and a failure at 40, the gap is 80.
    if (!size)
        return;

    TraceFinished(record, bits->bytes);
    m_statistics.AddFrame(record.ShownSize(*size), NowMs(), 0);
    // SchedulePlay returns before the report begins, so its play lock is already released by then.
    ReportBitstream(record, bits->bytes, *size, SchedulePlay(record));
}

// Nothing waits for the play time, but the bit-stream observer is told it.
PlayTime CParseBody::SchedulePlay(const BsRecord& record)
{
    const CAutoLock lock(m_csPlay);
    // Read once, so that the delay and the traced time refer to the same moment.
    const uint32_t ulNow = NowMs();
    const PlayTime playTime = GetPlayTime(ulNow, record.timestamp_90K, {});

    const TraceSite site = Site("ProcessBsData");
    // For the trace only; GetPlayTime works on the raw RTP ticks.
    const uint32_t ulTimestampMs = record.timestamp_90K / kRtpVideoTicksPerMs;
    if (playTime.bNtpValid) {
        site.Info("GetPlayTime_Smooth delayMs = %u,timestamp = %d,ullFrameNTPTimeMs = %" PRIu64 ",nowtime = %d !",
                  playTime.ulDelayMs, ulTimestampMs, playTime.ullFrameNTPTimeMs, ulNow);
    } else {
        site.Info("GetPlayTime_Smooth delayMs = %u,timestamp = %d, nowtime = %d !", playTime.ulDelayMs, ulTimestampMs,
                  ulNow);
    }
    return playTime;
}

} // namespace vantu
