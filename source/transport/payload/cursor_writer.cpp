/*
 * Lays out cursor messages and the packets that carry their pieces, field by field in the order in
 * which the reader takes them. A caller sizes the body with CursorBodySize before WriteCursorBody,
 * which does no check of its own, whereas Build compares the buffer with the packet first.
 */
#include "core/byte_stream.h"
#include "transport/payload/cursor_message.h"
#include "transport/payload/cursor_packet.h"

namespace vantu {

bool CCursorPacketHelper::Build(const CursorPacket& packet, std::span<uint8_t> buffer)
{
    if (buffer.size() < Size(packet))
        return false;
    // A message that fits in one packet carries both flags, 0x30.
    CByteStream(buffer.data())
        .WriteUInt8((packet.bFirst ? kCursorPacketFirstBit : 0) | (packet.bLast ? kCursorPacketLastBit : 0))
        .WriteUInt8(0)
        .WriteUInt16(packet.usSequence)
        .WriteUInt32(packet.ulTimestamp)
        .AppendBytes(packet.piece.data(), static_cast<uint32_t>(packet.piece.size()));
    return true;
}

uint64_t CursorBodySize(const CursorMessage& message)
{
    if (!message.HasShape())
        return kCursorPositionBodySize;
    // Summed in 64 bits, since two 32-bit lengths can exceed 32 bits together.
    const uint64_t ullFields =
        message.type == CursorMessageType::kShapeWithSize ? kCursorShapeWithSizeBodySize : kCursorShapeBodySize;
    return ullFields + message.shape.ulAndBitsLen + message.shape.ulXorBitsLen;
}

void WriteCursorBody(const CursorMessage& message, std::span<uint8_t> body)
{
    CByteStream stream(body.data());
    // The fold over the comma writes its arguments from left to right. The cast keeps the bits of
    // negative coordinates, so -1 goes out as 0xFFFFFFFF.
    const auto write = [&](auto... values) { (stream.WriteUInt32(static_cast<uint32_t>(values)), ...); };

    stream.WriteUInt8(static_cast<uint8_t>(message.type));
    write(message.position.x, message.position.y, message.ulCursorSyncId);
    if (!message.HasShape())
        return;

    const ASCursorInfo& shape = message.shape;
    // Only this type has the size between the sync id and the hot spot; written for another, it
    // would shift all that follows.
    if (message.type == CursorMessageType::kShapeWithSize)
        write(message.logicalSize.ulWidth, message.logicalSize.ulHeight);
    write(shape.nHotSpotX, shape.nHotSpotY, shape.nWidth, shape.nHeight, shape.nWidthBytes);
    stream.WriteUInt8(shape.ucPlanes).WriteUInt8(shape.ucBitsPixel);
    stream.WriteUInt32(shape.ulAndBitsLen).AppendBytes(shape.pAndBits, shape.ulAndBitsLen);
    stream.WriteUInt32(shape.ulXorBitsLen).AppendBytes(shape.pXorBits, shape.ulXorBitsLen);
}

} // namespace vantu
