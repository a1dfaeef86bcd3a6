// Cursor packets carry a cursor message in pieces, outside RTP: flags, a zero byte, sequence number, time stamp, piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vantu {

constexpr uint32_t kExtensionTypeCursor = 0; // the type under which hosts carry these packets
constexpr size_t kCursorPacketHeaderSize = 8;
constexpr uint8_t kCursorPacketFirstBit = 0x20;
constexpr uint8_t kCursorPacketLastBit = 0x10;
constexpr uint8_t kCursorPacketReservedBits = 0xC0; // must be 0

struct CursorPacket
{
    bool bFirst = false;
    bool bLast = false;
    uint16_t usSequence = 0;
    uint32_t ulTimestamp = 0; // one for all pieces of a message: ms with sharing data, else 90 kHz
    std::span<const uint8_t> piece;
};

class CCursorPacketHelper
{
public:
    static size_t Size(const CursorPacket& packet) { return kCursorPacketHeaderSize + packet.piece.size(); }

    // False, with nothing written, when the buffer is shorter than Size().
    [[nodiscard]] static bool Build(const CursorPacket& packet, std::span<uint8_t> buffer);

    // Nothing unless there is a whole header without reserved bits. The piece may be empty.
    static std::optional<CursorPacket> Parse(std::span<const uint8_t> bytes);
};

} // namespace vantu
