/*
 * Runs the records of a layered stream through a parser and turns failures into recovery requests.
 * The base's ProcessBsData decrypts a record and calls back into ParseFrame here, after which the
 * periodic IDR request gets its turn. Start comes first, since it gives the recovery its request
 * sink and the parser its codec.
 */
#include "receive/channel/layered_parse_body.h"

namespace vantu {

CLayeredParseBody::CLayeredParseBody(const ChannelKind& kind, CLayeredPlayControl& playControl)
    : CParseBody(kind, playControl), m_recovery(m_trace), m_layeredPlay(playControl),
      m_parser(kind.IsCamera() ? "CVideoParser" : "CASVideoParser",
               kind.IsCamera() ? CVideoDecodeHelper::kCameraClass : CVideoDecodeHelper::kSharingClass)
{}

bool CLayeredParseBody::Start(uint32_t ulSSRC, RequestSink<VideoRecoveryRequest> requests, ISessionObj* pSession)
{
    m_recovery.Init(ulSSRC, std::move(requests));
    // The chain stops at the first failure, so pSession is dereferenced only once CheckSession has
    // accepted it, and the base registers the channel only with a working parser.
    return CheckSession(pSession) &&
           CheckInit("m_parser", m_parser.Init(m_kind.IsCamera() ? kTovCodecCamera : kTovCodecScreenVideo)) &&
           CParseBody::Start(ulSSRC, *pSession);
}

void CLayeredParseBody::ProcessBsData(const BsRecord& record)
{
    CParseBody::ProcessBsData(record);
    m_recovery.RequestPeriodIdrRequest(record);
    // Cleared after the base's call, because ParseFrame reads it during that call.
    m_bFirstPicture = false;
}

std::optional<VideoSize> CLayeredParseBody::ParseFrame(const BsRecord& record, std::span<const uint8_t> bits)
{
    if (!m_parser.PerParseFrame(record)) {
        m_trace.Error("ProcessBsData() m_parser.PerParseFrame failed!");
        return std::nullopt;
    }
    const CLayeredParser::Result result = m_parser.ParseFrame(record, bits);
    if (result.size)
        return result.size;

    const VideoRecoveryRequest request = m_parser.Helper().RequestFor(record);
    m_trace.Error("ProcessBsData() m_parser.ParseFrame failed! ssrc = %u, spatial_id = %d, layer_id = %d, "
                  "ref_layer_id = %d, bBase= %d, bIDR = %d, b_last_success_layer_id_valid = %d, "
                  "last_success_layer_id = %d",
                  m_ulSSRC, record.spatial_id, record.layer_id, record.ref_layer_id, record.bBaseLayer,
                  record.bIDRLayer, request.b_last_success_layer_id_valid, request.last_success_layer_id);
    // A need for an IDR picture comes first, whatever the layer. Otherwise a failure asks for
    // recovery only in the base layer or on the first picture; a later record with bBaseLayer
    // false is just traced.
    if (result.bNeedsIdr)
        m_recovery.RequestIdrAfterError(record, m_kind.IsCamera() ? "parser" : "decoder");
    else if (record.bBaseLayer || m_bFirstPicture)
        m_recovery.RequestRecovering(request);
    return std::nullopt;
}

PlayTime CLayeredParseBody::GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
{
    return m_layeredPlay.GetPlayTime_Smooth(ulNow, ulRtpTimestamp, backlog);
}

void CLayeredParseBody::DumpCodec(const char* szTag)
{
    Decoder().DumpToLog(szTag);
    m_parser.Helper().DumpToLog(szTag);
}

} // namespace vantu
