#pragma once

#include "receive/decode/as_decode_helper.h"
#include "receive/decode/tov_decoder.h"

namespace vantu {

// Runs sharing data through a decoder or parser under the decodability rules, and asks for recovery where pictures are
// lost or damaged. The owner serialises all calls.
class CSharingCodec
{
public:
    struct Output
    {
        tovPic picture;
        BsExt description;
    };

    explicit CSharingCodec(const TraceSite& trace) : m_trace(trace), m_decoder(trace) {}

    // Wants to see lost pictures too.
    std::optional<Output> Run(const BsRecord& record, std::span<const uint8_t> bits, IRequestRecovering& recovery);

    CTovDecoder& Decoder() { return m_decoder; }
    void DumpToLog(const char* szTag);

private:
    const TraceSite m_trace;
    CTovDecoder m_decoder;
    CASDecodeHelper m_helper;
};

} // namespace vantu
