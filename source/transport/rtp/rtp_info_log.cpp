/*
 * Turns one RTP packet into one trace line, for the flow that SetName has labelled. Both Dump
 * methods lead to one private method, which parses the bytes, takes the payload type to tell media
 * from FEC, and lets the helpers word the extension elements and the FEC header. The packet bytes
 * are only read, and the texts are built anew for each call. The name and the media payload type
 * are the state behind the lines, so both should be set before the first packet.
 */
#include "transport/rtp/rtp_info_log.h"

#include "core/trace.h"
#include "transport/rtp/fec_payload.h"
#include "transport/rtp/rtp_header_extension.h"

#include <cstdarg>
#include <cstdio>

namespace vantu {
namespace {

// Indexed by the value of Family, so the order here must follow the enumerators.
constexpr const char* kFamilyPrefixes[] = {"", "as_", "ds_"};
// Indexed by the value of Flow, in the order of its enumerators.
constexpr const char* kFlowNames[] = {"source_rtp_info_", "receive_rtp_info_", "recover_rtp_info_"};

// Printed as fec_level when the packet's extension carries no FEC class.
constexpr int kNoFecClass = -1;

VANTU_PRINTF(1, 2) std::string Format(const char* szFormat, ...)
{
    // vsnprintf keeps one byte for the terminator, so a piece longer than 255 characters is cut
    // there. Longer lines are possible because callers join several pieces.
    char szText[256];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szText, sizeof(szText), szFormat, args);
    va_end(args);
    return szText;
}

std::string DescribePriorities(const RtpElements& elements)
{
    std::string strText;
    // Testing the pointer in the condition makes absent priorities give an empty text. Values 5
    // and 12 give "  5 12".
    for (uint32_t i = 0; elements.priorities && i < elements.priorities->count; ++i)
        strText += Format(" %2d", elements.priorities->values[i]);
    return strText;
}

std::string DescribeFec(const FecHeader& header, const RtpElements& elements)
{
    return Format("base_seq =%6d, src_num = %2d, fec_num = %2d, idx = %2d, fec_level = %d", header.base_seq,
                  header.src_num, header.fec_num, header.idx, elements.fecClass ? *elements.fecClass : kNoFecClass);
}

// Takes both layer element types, which share these flag names but no base type that this code
// relies on.
std::string DescribeFlags(const auto& layer)
{
    const LayerProtection& protection = layer.protection;
    return Format("b_base = %d,b_start = %d, b_end = %d,b_protect = %d, protect_level = %d, b_fec_start = %d, "
                  "b_fec_end = %d",
                  layer.b_base, layer.b_start, layer.b_end, protection.b_protect, protection.protect_level,
                  protection.b_fec_start, protection.b_fec_end);
}

std::string DescribeLayer(const VideoLayerElement& layer)
{
    return Format("spatial_id = %d, layer_id =%6d, ref_layer_id =%6d, b_idr = %d, ", layer.spatial_id, layer.layer_id,
                  layer.ref_layer_id, layer.b_idr) +
           DescribeFlags(layer);
}

std::string DescribeLayer(const SharingLayerElement& layer)
{
    return Format("temporal_id = %d, layer_id =%6d, last_valid_id =%6d, ref_i_id=%6d, i_flag = %d, ", layer.temporal_id,
                  layer.layer_id, layer.last_valid_id, layer.ref_i_id, layer.i_flag) +
           DescribeFlags(layer);
}

// These two give nothing when the packet lacks what they describe.
std::string DescribeVideoPacket(const RtpPacket& packet, bool bFec)
{
    const RtpElements elements = RtpHdrExt_Parse(packet.extension);
    // A media packet needs the video element. Priorities are optional, and without them the text
    // starts at the comma.
    if (!bFec)
        return elements.video ? DescribePriorities(elements) + ", " + DescribeLayer(*elements.video) : "";
    const std::optional<FecPayload> fec = ParseFecPayload(packet.payload);
    return fec ? "p[] = " + DescribePriorities(elements) + ", " + DescribeFec(fec->header, elements) : "";
}

std::string DescribeSharePacket(const RtpPacket& packet, bool bFec)
{
    const RtpElements elements = RtpHdrExt_Parse(packet.extension);
    if (!bFec)
        return elements.sharing ? DescribeLayer(*elements.sharing) : "";
    const std::optional<FecPayload> fec = ParseFecPayload(packet.payload);
    return fec ? DescribeFec(fec->header, elements) : "";
}

} // namespace

void CRtpInfoLog::SetName(Family family, Flow flow, uint32_t ulSSRC)
{
    // The SSRC is printed as a signed number, so 0xFFFFFFFF appears as -1 and values from
    // 0x80000000 up are negative.
    m_strName = Format("%s%s%d.txt", kFamilyPrefixes[static_cast<int>(family)], kFlowNames[static_cast<int>(flow)],
                       static_cast<int>(ulSSRC));
}

void CRtpInfoLog::DumpVideoPacket(std::span<const uint8_t> packet) const
{
    Dump(packet, Element::kVideo);
}

void CRtpInfoLog::DumpSharePacket(std::span<const uint8_t> packet) const
{
    Dump(packet, Element::kSharing);
}

void CRtpInfoLog::Dump(std::span<const uint8_t> bytes, Element element) const
{
    // Every packet comes this way, so nothing is formatted unless somebody listens.
    if (!IsTraceEnabled(kTraceInfo))
        return;
    const std::optional<RtpPacket> packet = RtpParsePacket(bytes);
    if (!packet)
        return;

    const auto iLen = static_cast<int>(bytes.size());
    // Without an extension there are no elements to describe, so the line holds just the header
    // fields.
    if (packet->extension.empty()) {
        return TraceObj(kTraceInfo, this, "%s: len = %4d, stamp =%12u, seq =%6d, p_type = %3d, mark = %d",
                        m_strName.c_str(), iLen, packet->timestamp, packet->seq, packet->pt, packet->marker);
    }

    const bool bFec = packet->pt != m_uMediaPayloadType;
    const std::string strDetails =
        element == Element::kVideo ? DescribeVideoPacket(*packet, bFec) : DescribeSharePacket(*packet, bFec);
    // A well-formed packet with an extension still gives no line when the expected element or FEC
    // payload is absent.
    if (!strDetails.empty()) {
        TraceObj(kTraceInfo, this, "%s: len = %4d, stamp=%12u, seq =%6d, p_type =%3d, mark = %d, %s", m_strName.c_str(),
                 iLen, packet->timestamp, packet->seq, packet->pt, packet->marker, strDetails.c_str());
    }
}

} // namespace vantu
