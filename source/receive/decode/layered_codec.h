#pragma once

#include "receive/decode/tov_decoder.h"

namespace vantu {

// Runs layered video through a decoder or parser. Once the codec has lost its state, only an IDR picture gets through.
// The owner serialises all calls.
class CLayeredCodec
{
public:
    explicit CLayeredCodec(const TraceSite& trace) : m_trace(trace), m_decoder(trace) {}

    CTovDecoder& Decoder() { return m_decoder; }

    std::optional<tovPic> Run(const BsRecord& record, std::span<const uint8_t> bits);
    // Run, with the trace of a decoder.
    std::optional<tovPic> Decode(const BsRecord& record, std::span<const uint8_t> bits);

    // After a failure: whether it takes an IDR picture to go on.
    bool NeedsIdr() const { return m_bHaveDecoderErr; }

private:
    const TraceSite m_trace;
    CTovDecoder m_decoder;
    bool m_bHaveDecoderErr = false;
};

} // namespace vantu
