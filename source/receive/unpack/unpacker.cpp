#include "receive/unpack/unpacker.h"

#include "core/time/ntp.h"
#include "transport/payload/fu_a.h"
#include "transport/rtp/rtp_header_extension.h"

#include <algorithm>

namespace vantu {

namespace {

constexpr uint32_t kRestartDistance = 10 * kVideoClockRate;

// Enough for a packet that one or two others overtook to complete its picture, in either format.
constexpr size_t kMaxWaitingFrames = 2;

// The aggregation packets and FU-B of RFC 6184, which our senders never use.
constexpr uint8_t kNalTypeFirstAggregate = 24;
constexpr uint8_t kNalTypeFuB = 29;

CFrameAssembler::Rules RulesOf(PayloadFormat format)
{
    const bool bLayered = format == PayloadFormat::kLayeredVideo;
    return {.ulRestartDistance = kRestartDistance,
            .maxWaitingFrames = kMaxWaitingFrames,
            .szClass = bLayered ? "CVideoUnpacker" : "CASUnpacker",
            .szFeed = "FeedRtpPacket",
            .szFrameClass = "CRtpFrame",
            .szFrameList = "m_listRtpFrames",
            .szPacketList = "m_listRtpPackets"};
}

bool IsWholeFragmentRun(const std::vector<CFrameAssembler::Packet>& packets)
{
    return std::ranges::all_of(packets, [](const auto& packet) { return packet.payload.size() >= kFuAHeaderSize; }) &&
           (packets.front().payload[1] & kFuStartBit) && (packets.back().payload[1] & kFuEndBit);
}

BsRecord DescribeLayeredVideo(const RtpElements& elements)
{
    const VideoLayerElement layer = elements.video.value_or(VideoLayerElement{});
    const LogicalSizeElement logicalSize = elements.logicalSize.value_or(LogicalSizeElement{});
    return {.bs_enc_method = layer.protection.bs_enc_method,
            .layer_id = layer.layer_id,
            .ref_layer_id = layer.ref_layer_id,
            .bBaseLayer = layer.b_base,
            .bIDRLayer = layer.b_idr,
            .spatial_id = layer.spatial_id,
            .rotation = elements.rotation.value_or(0),
            .logical_width = logicalSize.width,
            .logical_height = logicalSize.height};
}

BsRecord DescribeSharingData(const RtpElements& elements)
{
    const SharingLayerElement layer = elements.sharing.value_or(SharingLayerElement{});
    return {.bs_enc_method = layer.protection.bs_enc_method,
            .layer_id = layer.layer_id,
            .ref_layer_id = layer.last_valid_id,
            .bBaseLayer = layer.b_base,
            .bIDRLayer = layer.i_flag == kIdrPicture,
            .i_flag = layer.i_flag,
            .temporal_id = layer.temporal_id,
            .ref_i_id = layer.ref_i_id};
}

} // namespace

CUnpacker::CUnpacker(PayloadFormat format)
    : m_format(format), m_trace{this, RulesOf(format).szClass}, m_assembler(RulesOf(format))
{}

bool CUnpacker::CanBeHandled(const RtpPacket& packet) const
{
    const RtpElements elements = RtpHdrExt_Parse(packet.extension);
    return m_format == PayloadFormat::kLayeredVideo ? elements.video.has_value() : elements.sharing.has_value();
}

void CUnpacker::FeedRtpPacket(const BufferPtr& pRtpBuffer)
{
    if (!pRtpBuffer) {
        m_trace.Error("FeedRtpPacket() NULL == pRtpBuffer!");
        return;
    }
    const std::optional<RtpPacket> packet = RtpParsePacket(pRtpBuffer->Bytes());
    if (!packet || !CheckPayload(packet->payload))
        return;

    const auto feed = [&](const auto& layer) {
        if (layer)
            m_assembler.Feed(packet->timestamp,
                             {pRtpBuffer, packet->payload, packet->seq, layer->b_start, layer->b_end});
    };
    const RtpElements elements = RtpHdrExt_Parse(packet->extension);
    if (m_format == PayloadFormat::kLayeredVideo)
        feed(elements.video);
    else
        feed(elements.sharing);
}

void CUnpacker::Produce(CSimpleBufferPool& pool, BsRecordList& records)
{
    m_assembler.Produce([&](const Frame& frame) { return ProduceFrame(frame, pool, records); });
}

bool CUnpacker::CheckPayload(std::span<const uint8_t> payload) const
{
    if (payload.empty()) {
        m_trace.Error("FeedRtpPacket() zero size payload!");
        return false;
    }
    const uint8_t nutype = payload[0] & kNalTypeMask;
    if (nutype >= kNalTypeFirstAggregate && nutype <= kNalTypeFuB && nutype != kNalTypeFuA) {
        m_trace.Warning("FeedRtpPacket() unsupported nal unit type! nutype = %d.", nutype);
        return false;
    }
    if (nutype == kNalTypeFuA && payload.size() < kFuAHeaderSize) {
        m_trace.Warning("FeedRtpPacket() invalid fua packet.");
        return false;
    }
    return true;
}

CUnpacker::Outcome CUnpacker::ProduceFrame(const Frame& frame, CSimpleBufferPool& pool, BsRecordList& records) const
{
    BsRecord record = Describe(frame.packets.front());
    record.timestamp_90K = frame.ulTimestamp;

    const auto emit = [&] {
        records.push_back(std::move(record));
        return Outcome::kEmitted;
    };
    if (!frame.IsIntegrated())
        return emit();

    if (frame.packets.size() == 1) {
        record.pBitstream = m_assembler.Join(frame, {}, 0, pool);
    } else if (!VerifyLayerid(frame, record.layer_id)) {
        m_trace.Error("CRtpFrame::Produce() VerifyLayerid failed! drop frame timestamp = %d.", frame.ulTimestamp);
        return Outcome::kDiscarded;
    } else if (!IsWholeFragmentRun(frame.packets)) {
        m_trace.Error("CRtpFrame::Produce() FUheader mismatching! timestamp = %d.", frame.ulTimestamp);
        return emit();
    } else {
        const std::span<const uint8_t> first = frame.packets.front().payload;
        const uint8_t nalHeader[] = {RestoreNalHeader(first[0], first[1])};
        record.pBitstream = m_assembler.Join(frame, nalHeader, kFuAHeaderSize, pool);
    }
    return record.pBitstream ? emit() : Outcome::kNoBuffer;
}

bool CUnpacker::VerifyLayerid(const Frame& frame, uint16_t usLayerId) const
{
    for (const CFrameAssembler::Packet& packet : frame.packets) {
        const uint16_t usOther = Describe(packet).layer_id;
        if (usOther != usLayerId) {
            m_trace.Error("CRtpFrame::VerifyLayerid() one timestamp sequence mixes multiple layers! timestamp = %d,"
                          "layer1 = %d,layer2 = %d.",
                          frame.ulTimestamp, usLayerId, usOther);
            return false;
        }
    }
    return true;
}

BsRecord CUnpacker::Describe(const CFrameAssembler::Packet& packet) const
{
    const RtpElements elements = RtpHdrExt_Parse(RtpGetExtension(packet.pBuffer->Bytes()));
    return m_format == PayloadFormat::kLayeredVideo ? DescribeLayeredVideo(elements) : DescribeSharingData(elements);
}

} // namespace vantu
