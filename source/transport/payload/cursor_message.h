// A cursor message is one CursorCoding byte and then the body, plain or Huffman-coded. The body, big-endian:
//   type (u8), x, y, sync id (u32 each)                                    - all there is to a position
//   logical width, height (u32 each)                                       - kShapeWithSize only
//   hot spot x, y, width, height, bytes per row (u32 each), planes, bits per pixel (u8 each),
//   AND mask length (u32), AND mask, colour length (u32), colour bits
#pragma once

#include "vantu/sharing_data.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vantu {

enum class CursorCoding : uint8_t
{
    kPlain = 0,
    kHuffman = 1,
};

// Sharing data speaks the first two; sharing as video and desktop sharing the last two.
enum class CursorMessageType : uint8_t
{
    kShape = 0,
    kPosition = 1,
    kShapeWithSize = 2,
    kPositionWithSize = 3, // laid out as kPosition: the size is that of the last shape
};

struct CursorDialect
{
    const char* szEncoder; // the two classes to trace as
    const char* szDecoder;
    CursorMessageType shapeType;
    CursorMessageType positionType;
    bool bRtpTimestamps; // else the caller's milliseconds
};

constexpr CursorDialect kSharingDataCursor{"CASCursorEncoder", "CASCursorDecoder", CursorMessageType::kShape,
                                           CursorMessageType::kPosition, false};
constexpr CursorDialect kSharingVideoCursor{"CASCursorEncoder2", "CASCursorDecoder2", CursorMessageType::kShapeWithSize,
                                            CursorMessageType::kPositionWithSize, true};

// Sizes of a body, without the mask and colour bytes.
constexpr size_t kCursorPositionBodySize = 13;
constexpr size_t kCursorShapeBodySize = 43;
constexpr size_t kCursorShapeWithSizeBodySize = 51;

struct CursorMessage
{
    CursorMessageType type = CursorMessageType::kPosition;
    VantuPoint position{};
    uint32_t ulCursorSyncId = 0;
    ASSize logicalSize{};
    ASCursorInfo shape{}; // its bits are borrowed

    bool HasShape() const { return type == CursorMessageType::kShape || type == CursorMessageType::kShapeWithSize; }
};

uint64_t CursorBodySize(const CursorMessage& message);

// The body must be CursorBodySize() bytes long.
void WriteCursorBody(const CursorMessage& message, std::span<uint8_t> body);

struct CursorBodyFault
{
    enum Kind
    {
        kTooShort,        // ulLength is what the body needs
        kMaskOverflows,   // ulLength is what it claims for the run
        kColourOverflows, // likewise
    } kind;
    uint32_t ulLength;
};

// The body must begin with a CursorMessageType. Its lengths are checked; the shape's geometry is not.
std::optional<CursorBodyFault> ReadCursorBody(std::span<const uint8_t> body, CursorMessage& message);

} // namespace vantu
