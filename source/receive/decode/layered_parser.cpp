/*
 * Judges each record by the helper's rules, parses those that pass and reports both outcomes back
 * to the helper, which judges later records by them.
 */
#include "receive/decode/layered_parser.h"

namespace vantu {

bool CLayeredParser::Init(tovCodecKind kind)
{
    if (!Decoder().InitParser(kind))
        return false;
    return kind != kTovCodecCamera ||
           Decoder().Configure({.uStreamType = kTovStreamLayered, .ulCodecMode = kTovDecodeSoftware});
}

CLayeredParser::Result CLayeredParser::ParseFrame(const BsRecord& record, std::span<const uint8_t> bits)
{
    // The refusal is recorded too, so that PerParseFrame knows the id. bNeedsIdr stays false, as
    // the codec never saw this record.
    if (!m_helper.CheckDecodable(record)) {
        m_helper.UpdateResult(record, false);
        m_trace.Error("ParseFrame() CheckDecodable failed!");
        return {};
    }

    const std::optional<tovPic> picture = m_codec.Run(record, bits);
    m_helper.UpdateResult(record, picture.has_value());
    if (!picture)
        return {.bNeedsIdr = m_codec.NeedsIdr()};
    return {.size = RegionSize(ValidRegionOf(*picture))};
}

} // namespace vantu
