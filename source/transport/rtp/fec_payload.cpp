#include "transport/rtp/fec_payload.h"

#include "transport/rtp/bit_fields.h"

namespace vantu {
namespace {

constexpr uint32_t kLengthParityOffset = kFecHeaderSize - kFecLengthSize;

void LayOutHeader(auto bits, auto& header)
{
    bits.Field(header.idx, 8);
    bits.Field(header.base_seq, 16);
    bits.Field(header.src_num, 8);
    bits.Field(header.fec_num, 8);
}

} // namespace

std::optional<FecPayload> ParseFecPayload(std::span<const uint8_t> payload)
{
    if (payload.size() < kFecHeaderSize)
        return std::nullopt;
    FecPayload fec{{}, payload.subspan(kLengthParityOffset, kFecLengthSize), payload.subspan(kFecHeaderSize)};
    LayOutHeader(CBitReader(payload), fec.header);
    return fec;
}

uint8_t* WriteFecHeader(const FecHeader& header, std::span<uint8_t> payload)
{
    LayOutHeader(CBitWriter(payload), header);
    return &payload[kLengthParityOffset];
}

} // namespace vantu
