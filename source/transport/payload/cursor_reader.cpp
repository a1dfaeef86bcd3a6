// Reads cursor packets and messages, which come from the network: every length is checked before it is believed.

#include "core/byte_stream.h"
#include "transport/payload/cursor_message.h"
#include "transport/payload/cursor_packet.h"

namespace vantu {

namespace {

using Reader = CByteStream<const uint8_t>;

// Coordinates travel as unsigned words with their bits unchanged: 0xFFFFFFFF comes back as -1.
int32_t ReadInt32(Reader& reader)
{
    return static_cast<int32_t>(reader.ReadUInt32());
}

// Goes by the type alone, so that must be read first. Any value that is not a shape counts as a
// position.
uint32_t FixedSizeOf(const CursorMessage& message)
{
    if (!message.HasShape())
        return kCursorPositionBodySize;
    return message.type == CursorMessageType::kShape ? kCursorShapeBodySize : kCursorShapeWithSizeBodySize;
}

// Adds a run of bits to the size that the body needs.
std::optional<CursorBodyFault> CheckRun(uint32_t ulRunLen, CursorBodyFault::Kind overflow, size_t bodySize,
                                        uint32_t& ulNeeded)
{
    // Compared by subtraction because the sum could wrap: 43 plus a claimed 0xFFFFFFFF would give
    // 42 and pass the size test below.
    if (ulRunLen > UINT32_MAX - ulNeeded)
        return CursorBodyFault{overflow, ulRunLen};
    // The total carries over to the next run. In a body of 60 bytes, 43 fixed and 10 of mask make
    // 53, which fits; 10 more of colour make 63, which is reported as too short.
    ulNeeded += ulRunLen;
    if (bodySize < ulNeeded)
        return CursorBodyFault{CursorBodyFault::kTooShort, ulNeeded};
    return std::nullopt;
}

std::optional<CursorBodyFault> ReadShape(Reader& reader, size_t bodySize, uint32_t ulNeeded, ASCursorInfo& shape)
{
    shape.nHotSpotX = ReadInt32(reader);
    shape.nHotSpotY = ReadInt32(reader);
    shape.nWidth = ReadInt32(reader);
    shape.nHeight = ReadInt32(reader);
    shape.nWidthBytes = ReadInt32(reader);
    shape.ucPlanes = reader.ReadUInt8();
    shape.ucBitsPixel = reader.ReadUInt8();

    shape.ulAndBitsLen = reader.ReadUInt32();
    if (const auto fault = CheckRun(shape.ulAndBitsLen, CursorBodyFault::kMaskOverflows, bodySize, ulNeeded))
        return fault;
    // Skipped only after the check, as the run must lie within the body. The shape points into the
    // body, which has to outlive it.
    shape.pAndBits = reader.Skip(shape.ulAndBitsLen);

    // This length comes after the mask but is part of the fixed size, so the check of the mask has
    // already covered its four bytes.
    shape.ulXorBitsLen = reader.ReadUInt32();
    if (const auto fault = CheckRun(shape.ulXorBitsLen, CursorBodyFault::kColourOverflows, bodySize, ulNeeded))
        return fault;
    shape.pXorBits = reader.Skip(shape.ulXorBitsLen);
    return std::nullopt;
}

} // namespace

std::optional<CursorPacket> CCursorPacketHelper::Parse(std::span<const uint8_t> bytes)
{
    // The size is tested first, so an empty span is never indexed.
    if (bytes.size() < kCursorPacketHeaderSize || (bytes[0] & kCursorPacketReservedBits))
        return std::nullopt;

    Reader reader(bytes.data());
    const uint8_t uFlags = reader.ReadUInt8();
    reader.Skip(sizeof(uint8_t));
    // Members in braces are initialised from left to right, which keeps the reads in wire order.
    return CursorPacket{.bFirst = (uFlags & kCursorPacketFirstBit) != 0,
                        .bLast = (uFlags & kCursorPacketLastBit) != 0,
                        .usSequence = reader.ReadUInt16(),
                        .ulTimestamp = reader.ReadUInt32(),
                        .piece = bytes.subspan(kCursorPacketHeaderSize)};
}

std::optional<CursorBodyFault> ReadCursorBody(std::span<const uint8_t> body, CursorMessage& message)
{
    Reader reader(body.data());
    // Stored before any size check, because the type decides which size is needed. The body must
    // therefore not be empty, and after a fault the message may be partly filled.
    message.type = static_cast<CursorMessageType>(reader.ReadUInt8());
    const uint32_t ulFixedSize = FixedSizeOf(message);
    if (body.size() < ulFixedSize)
        return CursorBodyFault{CursorBodyFault::kTooShort, ulFixedSize};

    message.position = {ReadInt32(reader), ReadInt32(reader)};
    message.ulCursorSyncId = reader.ReadUInt32();
    if (message.type == CursorMessageType::kShapeWithSize)
        message.logicalSize = {reader.ReadUInt32(), reader.ReadUInt32()};
    return message.HasShape() ? ReadShape(reader, body.size(), ulFixedSize, message.shape) : std::nullopt;
}

} // namespace vantu
