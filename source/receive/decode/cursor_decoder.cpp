/*
 * Reads a cursor message in three steps: the first byte picks the coding, the body's type is
 * checked against the dialect, and the body is parsed into a shape or a position. A shape is
 * checked, copied and kept; a position is joined with the shape kept last. The returned update
 * points into that kept copy, so storing another shape invalidates it. A message refused before
 * its shape is stored leaves the kept one as it was.
 */
#include "receive/decode/cursor_decoder.h"

#include "core/byte_stream.h"
#include "core/error_report.h"
#include "core/huffman.h"

#include <algorithm>
#include <array>

namespace vantu {

namespace {

constexpr uint32_t kArrowSize = 32;
// One bit a pixel: 32 pixels take 4 bytes, and the whole mask 128.
constexpr uint32_t kArrowRowBytes = kArrowSize / 8;
using ArrowBits = std::array<uint8_t, kArrowSize * kArrowRowBytes>;

// Each value is one row, stored with its highest byte first so that the top bit is the leftmost
// pixel. Row 5 starts at byte 20. Rows beyond the list take ulOtherRows.
constexpr ArrowBits MakeArrowBits(std::initializer_list<uint32_t> topRows, uint32_t ulOtherRows)
{
    ArrowBits bits{};
    for (size_t row = 0; row < kArrowSize; ++row)
        StoreBigEndian<uint32_t>(&bits[row * kArrowRowBytes],
                                 row < topRows.size() ? topRows.begin()[row] : ulOtherRows);
    return bits;
}

// The rows that are not listed are ones here and zeros in the XOR mask, the pair that leaves the
// screen unchanged.
constexpr ArrowBits kArrowAndMask =
    MakeArrowBits({0x3FFFFFFF, 0x1FFFFFFF, 0x0FFFFFFF, 0x07FFFFFF, 0x03FFFFFF, 0x01FFFFFF, 0x00FFFFFF, 0x007FFFFF,
                   0x003FFFFF, 0x001FFFFF, 0x000FFFFF, 0x000FFFFF, 0x000FFFFF, 0x007FFFFF, 0x007FFFFF, 0x083FFFFF,
                   0x183FFFFF, 0xFC3FFFFF, 0xFC3FFFFF},
                  0xFFFFFFFF);

constexpr ArrowBits kArrowXorMask = MakeArrowBits(
    {0x00000000, 0x00000000, 0x40000000, 0x60000000, 0x70000000, 0x78000000, 0x7C000000, 0x7E000000, 0x7F000000,
     0x7F800000, 0x7FC00000, 0x7FE00000, 0x7E000000, 0x76000000, 0x63000000, 0x43000000, 0x01800000, 0x01800000},
    0x00000000);

// The masks have static storage, so copies of this shape may keep the pointers without owning
// anything.
constexpr ASCursorInfo kArrow{.nHotSpotX = 0,
                              .nHotSpotY = 0,
                              .nWidth = kArrowSize,
                              .nHeight = kArrowSize,
                              .nWidthBytes = kArrowRowBytes,
                              .ucPlanes = 1,
                              .ucBitsPixel = 1,
                              .pAndBits = kArrowAndMask.data(),
                              .ulAndBitsLen = sizeof(kArrowAndMask),
                              .pXorBits = kArrowXorMask.data(),
                              .ulXorBitsLen = sizeof(kArrowXorMask)};

// Consumers read both bit runs by the shape's geometry, the mask of a colour cursor in rows padded to 32 bits, and
// size 32-bit images by it.
bool IsSoundShape(const ASCursorInfo& shape)
{
    if (!CoversItsGeometry(shape) || shape.ucBitsPixel == 0)
        return false;
    // A row is rounded up to whole 32-bit words: 33 pixels take (33 + 31) / 32 * 4 = 8 bytes. The
    // 64-bit arithmetic keeps large sizes from overflowing.
    const int64_t llPaddedMaskSize = (int64_t{shape.nWidth} + 31) / 32 * 4 * shape.nHeight;
    // At four bytes a pixel the image must stay within INT32_MAX. 32768 x 16384 is 536870912
    // pixels, one more than INT32_MAX / 4, and is refused.
    const bool bImageFits = int64_t{shape.nWidth} * shape.nHeight <= INT32_MAX / 4;
    return bImageFits && (shape.ucBitsPixel == 1 || shape.ulAndBitsLen >= llPaddedMaskSize);
}

} // namespace

CCursorDecoder::CCursorDecoder(const CursorDialect& dialect)
    : m_dialect(dialect), m_trace{this, dialect.szDecoder}, m_shape(kArrow), m_logicalSize{kArrowSize, kArrowSize}
{}

std::optional<ASCursor> CCursorDecoder::Decode(std::span<const uint8_t> message)
{
    if (message.empty()) {
        m_trace.Error("Decode() ulEncodedBitsLen < sizeof(uint8_t) ,ulEncodedBitsLen = %zu.", message.size());
        return std::nullopt;
    }

    const std::span<const uint8_t> rest = message.subspan(1);
    switch (static_cast<CursorCoding>(message[0])) {
    case CursorCoding::kPlain: return Unstream(rest);
    // The unpacked body lives only until this case returns, which is why StoreShape copies the
    // bits instead of keeping the message's pointers.
    case CursorCoding::kHuffman:
        if (const auto body = huffman_decode_memory(rest))
            return Unstream(*body);
        // The report is only an aid; the failure is traced below.
        (void)ReportErrorWithDataFile("huffman_decode_error.dat", rest, "huffman decode error file");
        m_trace.Error("Decode() huffman_decode_memory failed! bufinlen = %zu.", rest.size());
        return std::nullopt;
    }
    m_trace.Error("Decode() flag8 unknown! flag8 = %d.", message[0]);
    return std::nullopt;
}

// Looks no further than the type byte, so true does not promise that Decode will accept the
// message. A Huffman message is unpacked in full just for that byte.
bool CCursorDecoder::CarriesShape(std::span<const uint8_t> message) const
{
    const auto isShape = [this](std::span<const uint8_t> body) {
        return !body.empty() && body[0] == static_cast<uint8_t>(m_dialect.shapeType);
    };
    if (message.empty())
        return false;
    if (message[0] == static_cast<uint8_t>(CursorCoding::kPlain))
        return isShape(message.subspan(1));
    if (message[0] != static_cast<uint8_t>(CursorCoding::kHuffman))
        return false;
    const std::optional<std::vector<uint8_t>> body = huffman_decode_memory(message.subspan(1));
    return body && isShape(*body);
}

void CCursorDecoder::DumpToLog(const char* szTag) const
{
    m_trace.Info("DumpToLog() [%s]", szTag);
}

std::optional<ASCursor> CCursorDecoder::Unstream(std::span<const uint8_t> body)
{
    if (!CheckType(body))
        return std::nullopt;

    CursorMessage message;
    if (const std::optional<CursorBodyFault> fault = ReadCursorBody(body, message)) {
        TraceFault(*fault, body.size());
        return std::nullopt;
    }

    // A position with the wrong shape id is only traced, not refused. If shape 7 is kept and the
    // position names 8, the update has the new position but shape 7 and id 7, so the id always
    // matches the bits it comes with.
    if (!message.HasShape())
        CheckShapeId(message.ulCursorSyncId);
    else if (!StoreShape(message))
        return std::nullopt;
    return ASCursor{m_ulASCursorSyncId.value_or(kNoShapeId), m_shape, m_logicalSize, message.position};
}

bool CCursorDecoder::CheckType(std::span<const uint8_t> body) const
{
    if (body.empty()) {
        m_trace.Error("Unstream() invalid argument. NULL == pbStreamedBits || ulStreamedBitsLen(%zu) < %zu.",
                      body.size(), sizeof(CursorMessageType));
        return false;
    }

    // Only the two types of this decoder's own dialect pass; a type that belongs to another one is
    // refused as unknown.
    const auto adt = static_cast<CursorMessageType>(body[0]);
    if (adt == m_dialect.shapeType || adt == m_dialect.positionType)
        return true;
    m_trace.Error("Unstream() unknown adt! %d.", body[0]);
    return false;
}

void CCursorDecoder::TraceFault(const CursorBodyFault& fault, size_t bodySize) const
{
    // For kTooShort, ulLength is the size that was needed; for the other two it is the length that
    // the message claimed.
    switch (fault.kind) {
    case CursorBodyFault::kTooShort:
        return m_trace.Error("Unstream() invalid argument. ulStreamedBitsLen(%zu) < %u.", bodySize, fault.ulLength);
    case CursorBodyFault::kMaskOverflows:
        return m_trace.Error("Unstream() invalid argument. ulANDbitsLen = %u.", fault.ulLength);
    case CursorBodyFault::kColourOverflows:
        return m_trace.Error("Unstream() invalid argument. ulXORbitsLen = %u.", fault.ulLength);
    }
}

bool CCursorDecoder::StoreShape(const CursorMessage& message)
{
    const ASCursorInfo& shape = message.shape;
    // This runs before m_memBits is touched, so an unsound shape leaves the last good one in use.
    if (!IsSoundShape(shape)) {
        m_trace.Error("Unstream() invalid argument. the bits do not cover the shape. %d x %d, WidthBytes = %d, "
                      "BitsPixel = %u, ulANDbitsLen = %u, ulXORbitsLen = %u.",
                      shape.nWidth, shape.nHeight, shape.nWidthBytes, shape.ucBitsPixel, shape.ulAndBitsLen,
                      shape.ulXorBitsLen);
        return false;
    }

    const uint32_t ulSize = shape.ulAndBitsLen + shape.ulXorBitsLen;
    if (!m_memBits.Reallocate(ulSize)) {
        m_trace.Error("Unstream() out of memory! wantsize = %u.", ulSize);
        // The old bits went with their block.
        m_shape = kArrow;
        m_logicalSize = {kArrowSize, kArrowSize};
        // Without an id, the position updates that follow carry the arrow under kNoShapeId until a
        // new shape is stored.
        m_ulASCursorSyncId.reset();
        return false;
    }

    // One block holds both runs; copy_n returns the end of the mask, which is where the colours
    // begin.
    uint8_t* pColour = std::copy_n(shape.pAndBits, shape.ulAndBitsLen, m_memBits.Data());
    std::copy_n(shape.pXorBits, shape.ulXorBitsLen, pColour);
    m_shape = shape;
    // The copied struct still points into the message, which does not outlive the call, so both
    // pointers are turned to the kept block.
    m_shape.pAndBits = m_memBits.Data();
    m_shape.pXorBits = pColour;

    const ASSize shapeSize{static_cast<uint32_t>(shape.nWidth), static_cast<uint32_t>(shape.nHeight)};
    // Only kShapeWithSize brings a logical size of its own; for any other shape message the size
    // in pixels serves.
    m_logicalSize = message.type == CursorMessageType::kShapeWithSize ? message.logicalSize : shapeSize;
    m_ulASCursorSyncId = message.ulCursorSyncId;
    m_trace.Info("Unstream() cursor info. ulCursorSyncId = %u.", message.ulCursorSyncId);
    return true;
}

// Merely traces: a position may come before any shape, or name one that was lost, and the cursor
// should still move.
void CCursorDecoder::CheckShapeId(uint32_t ulCursorSyncId) const
{
    if (!m_ulASCursorSyncId) {
        m_trace.Warning("Unstream() cursor info not available.");
    } else if (m_ulASCursorSyncId != ulCursorSyncId) {
        m_trace.Warning("Unstream() cursor info and position mismatch. m_ulASCursorSyncId = %u,ulCursorSyncId = %u.",
                        *m_ulASCursorSyncId, ulCursorSyncId);
    }
}

} // namespace vantu
