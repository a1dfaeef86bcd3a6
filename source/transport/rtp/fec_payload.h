// The payload of an FEC packet: a short header, then one parity symbol over the group's whole source packets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vantu {

constexpr uint32_t kFecHeaderSize = 7;
constexpr uint32_t kFecLengthSize = 2;

// The longest source packet that FEC protects.
constexpr uint32_t kFecMaxPacketSize = 1500;

// The header up to its length parity.
struct FecHeader
{
    uint8_t idx; // of this packet among the group's FEC packets
    uint16_t base_seq;
    uint8_t src_num;
    uint8_t fec_num;
};

struct FecPayload
{
    FecHeader header;
    std::span<const uint8_t> lengthParity; // over the sources' 16-bit lengths
    std::span<const uint8_t> body;
};

// Nothing when the payload is shorter than the header.
std::optional<FecPayload> ParseFecPayload(std::span<const uint8_t> payload);

// Returns where the length parity goes. The body follows it.
uint8_t* WriteFecHeader(const FecHeader& header, std::span<uint8_t> payload);

} // namespace vantu
