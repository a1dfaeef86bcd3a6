#pragma once

#include "receive/decode/layered_codec.h"
#include "receive/decode/screen_buffer.h"

namespace vantu {

// Decodes a screen that is shared as layered video. The owner serialises all calls.
class CScreenVideoDecoder
{
public:
    // The class to trace as: CASVideoDecoder or CDSDecoder.
    explicit CScreenVideoDecoder(const char* szClass) : m_trace{this, szClass} {}

    [[nodiscard]] bool Init(tovCodecKind kind, DecoderErrorSink sink)
    {
        return m_codec.Decoder().InitDecoder(kind, m_buffer, std::move(sink));
    }

    std::optional<DecodedPicture> DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits)
    {
        const std::optional<tovPic> picture = m_codec.Decode(record, bits);
        if (!picture)
            return std::nullopt;
        (void)m_buffer.CheckFormat(*picture); // a wrong format is only traced here
        return m_buffer.Describe(*picture, m_codec.Decoder());
    }

    CLayeredCodec& Codec() { return m_codec; }

private:
    const TraceSite m_trace;
    CScreenBuffer m_buffer{m_trace};
    CLayeredCodec m_codec{m_trace};
};

} // namespace vantu
