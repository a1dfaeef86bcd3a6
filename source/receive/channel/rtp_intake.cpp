/*
 * Screens RTP packets and builds bit stream records from them, with lost packets restored through
 * FEC. Accepts is the gate before a packet is queued; ProcessRtpPacket later runs it through the
 * recovery, feeds the restored packets and then the packet itself to the unpacker, and collects
 * the pictures that are complete. One lock keeps resets, FEC settings and inquiries from cutting
 * into that work.
 */
#include "receive/channel/rtp_intake.h"

#include "receive/channel/packet_checks.h"

namespace vantu {

CRtpIntake::CRtpIntake(const TraceSite& trace, const ChannelKind& kind)
    : m_trace(trace), m_kind(kind), m_unpacker(kind.format)
{}

CRtpIntake::~CRtpIntake()
{
    m_bitstreamPool.TraceUse(m_trace.pObject, m_trace.szClass, "Bs ");
}

bool CRtpIntake::Init(uint32_t ulSSRC)
{
    m_ulSSRC = ulSSRC;
    m_receiveLog.SetName(m_kind.family, CRtpInfoLog::Flow::kReceive, ulSSRC);
    m_recoverLog.SetName(m_kind.family, CRtpInfoLog::Flow::kRecover, ulSSRC);
    m_receiveLog.SetMediaPayloadType(m_kind.MediaPayloadType());
    m_recoverLog.SetMediaPayloadType(m_kind.MediaPayloadType());
    // Drops what the unpacker may still hold from earlier use, so that packets of two streams are
    // not joined.
    Uninit();

    if (m_rsfecrecover.Init())
        return true;
    m_trace.Error("Init() m_rsfecrecover.Init() failed!");
    return false;
}

void CRtpIntake::Uninit()
{
    const CAutoLock lock(m_cs);
    m_unpacker.Reset();
}

KvResult CRtpIntake::SetFecConfig(uint32_t bEnable, int8_t nPayloadType)
{
    const CAutoLock lock(m_cs);
    // The recovery judges the payload type first. If it refuses, the stored type and the enable
    // flag both stay as they were.
    if (!m_rsfecrecover.SetFecPayloadType(nPayloadType))
        return kInvalidArgument;
    // Read back from the recovery rather than taken from the signed argument, so the type that
    // Accepts compares with is the one the recovery uses.
    m_uFecPayloadType = m_rsfecrecover.GetFecPayloadType();
    m_bFecEnabled = bEnable;
    return kOk;
}

KvResult CRtpIntake::GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) const
{
    const CAutoLock lock(m_cs);
    // Either pointer may be null when the caller wants only the other value.
    if (pbEnable)
        *pbEnable = m_bFecEnabled;
    if (pPayloadType)
        *pPayloadType = m_uFecPayloadType;
    return kOk;
}

bool CRtpIntake::Accepts(const TraceSite& site, std::span<const uint8_t> bytes) const
{
    const std::optional<RtpPacket> packet = CheckRtpHeader(site, bytes, m_ulSSRC);
    if (!packet)
        return false;

    const bool bMedia = packet->pt == m_kind.MediaPayloadType();
    if (bMedia && !m_unpacker.CanBeHandled(*packet)) {
        site.Warning("the packet can not be handled.");
        return false;
    }
    // The FEC type matters only while FEC is on. With media on 96 and FEC on 97, a packet of type
    // 98 is refused then, but passes when FEC is off; ProcessRtpPacket still keeps it from the
    // unpacker.
    if (!bMedia && m_bFecEnabled && packet->pt != m_uFecPayloadType) {
        site.Warning("unknown pt.pt = %d.", packet->pt);
        return false;
    }
    return true;
}

BsRecordList CRtpIntake::ProcessRtpPacket(const BufferPtr& pPacket, CSimpleBufferPool& packetPool)
{
    const CAutoLock lock(m_cs);
    PacketList recovered;
    m_rsfecrecover.ProcessRtpPacket(pPacket.Get(), packetPool, recovered);
    // Restored packets never went through Accepts, so they are checked here one by one, and a bad
    // one does not stop the rest. They enter the unpacker ahead of the packet that made their
    // recovery possible.
    for (const BufferPtr& pRecovered : recovered) {
        if (!AcceptsRecovered(pRecovered->Bytes()))
            continue;
        TracePacket(m_recoverLog, pRecovered->Bytes());
        m_unpacker.FeedRtpPacket(pRecovered);
    }
    // Other types serve the recovery alone. The parse result is used unchecked, which relies on
    // the packet having passed Accepts.
    if (RtpParsePacket(pPacket->Bytes())->pt == m_kind.MediaPayloadType())
        m_unpacker.FeedRtpPacket(pPacket);

    BsRecordList records;
    // One packet can complete several pictures, for instance when it restores others, or none at
    // all.
    m_unpacker.Produce(m_bitstreamPool, records);
    for (BsRecord& record : records) {
        // Only camera pictures turn, and only shared screens have a logical size.
        if (m_kind.IsCamera())
            record.logical_width = record.logical_height = 0;
        else
            record.rotation = 0;
        // Traced after the fields that do not apply are zeroed, so the log shows the record as the
        // caller gets it.
        TraceBuilt(record);
    }
    return records;
}

void CRtpIntake::Inquire() const
{
    const CAutoLock lock(m_cs);
    m_unpacker.Inquire();
}

// Stricter than Accepts: a restored packet has to be media whatever the FEC settings are. The
// parse comes first because the later tests read its fields, and the first test that fails names
// the reason in the trace. ProcessRtpPacket calls this with the lock held.
bool CRtpIntake::AcceptsRecovered(std::span<const uint8_t> bytes) const
{
    const TraceSite site{m_trace.pObject, m_trace.szClass, ProcessOperation()};
    const std::optional<RtpPacket> packet = RtpParsePacket(bytes);
    if (!packet)
        site.Error("recovered packet is invalid rtp data.");
    else if (packet->ssrc != m_ulSSRC)
        site.Warning("recovered packet's ssrc unmatched.this channel's ssrc = %d, packet's ssrc = %d.", m_ulSSRC,
                     packet->ssrc);
    else if (packet->pt != m_kind.MediaPayloadType())
        site.Warning("recovered packet's pt unknown.pt = %d.", packet->pt);
    else if (!m_unpacker.CanBeHandled(*packet))
        site.Warning("recovered packet can not be handled.");
    else
        return true;
    return false;
}

// The channel kind decides the dump format, and a channel that does not decode dumps nothing.
void CRtpIntake::TracePacket(const CRtpInfoLog& log, std::span<const uint8_t> bytes) const
{
    if (!m_kind.Decodes())
        return;
    if (m_kind.IsCamera())
        log.DumpVideoPacket(bytes);
    else
        log.DumpSharePacket(bytes);
}

void CRtpIntake::TraceBuilt(const BsRecord& r) const
{
    // Records that are not layered show i_flag and temporal_id in place of the IDR flag and
    // spatial id, and their ref_layer_id is printed as last_valid_pic_id. The logical size appears
    // only for shared screens that are decoded, as cameras have it zeroed.
    if (!m_kind.IsLayered()) {
        m_trace.Info("%s(), built bitstream info, layer_id =%6u,timestamp_90K =%u,bIntegrated =%d,datalen =%u,"
                     "i_flag =%d,bBaseLayer =%d,temporal_id =%u,last_valid_pic_id =%6u.",
                     ProcessOperation(), r.layer_id, r.timestamp_90K, r.IsIntegrated(), r.Size(), r.i_flag,
                     r.bBaseLayer, r.temporal_id, r.ref_layer_id);
    } else if (m_kind.Decodes() && !m_kind.IsCamera()) {
        m_trace.Info("%s(), built bitstream info, layer_id =%6u,timestamp_90K =%u,bIntegrated =%d,datalen =%u,"
                     "bIDRLayer =%d,bBaseLayer =%d,spatial_id =%u,ref_layer_id =%6u,logical_width = %u,"
                     "logical_height = %u.",
                     ProcessOperation(), r.layer_id, r.timestamp_90K, r.IsIntegrated(), r.Size(), r.bIDRLayer,
                     r.bBaseLayer, r.spatial_id, r.ref_layer_id, r.logical_width, r.logical_height);
    } else {
        m_trace.Info("%s(), built bitstream info, layer_id =%6u,timestamp_90K =%u,bIntegrated =%d,datalen =%u,"
                     "bIDRLayer =%d,bBaseLayer =%d,spatial_id =%u,ref_layer_id =%6u.",
                     ProcessOperation(), r.layer_id, r.timestamp_90K, r.IsIntegrated(), r.Size(), r.bIDRLayer,
                     r.bBaseLayer, r.spatial_id, r.ref_layer_id);
    }
}

} // namespace vantu
