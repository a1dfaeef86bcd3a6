#pragma once

#include "receive/decode/layered_codec.h"
#include "receive/decode/video_decode_helper.h"

namespace vantu {

// Follows layered video under the decodability rules without decoding it. The owner serialises all calls.
class CLayeredParser
{
public:
    struct Result
    {
        std::optional<VideoSize> size; // nothing when the picture could not be decoded
        bool bNeedsIdr = false;
    };

    // The classes to trace as: CVideoParser or CASVideoParser, and that of the rules.
    CLayeredParser(const char* szClass, const char* szHelperClass) : m_trace{this, szClass}, m_helper(szHelperClass) {}

    [[nodiscard]] bool Init(tovCodecKind kind);

    // False for a picture that has been seen before.
    [[nodiscard]] bool PerParseFrame(const BsRecord& record) const { return m_helper.PerCheckDecodable(record); }
    Result ParseFrame(const BsRecord& record, std::span<const uint8_t> bits);

    CTovDecoder& Decoder() { return m_codec.Decoder(); }
    const CVideoDecodeHelper& Helper() const { return m_helper; }

private:
    const TraceSite m_trace;
    CLayeredCodec m_codec{m_trace};
    CVideoDecodeHelper m_helper;
};

} // namespace vantu
