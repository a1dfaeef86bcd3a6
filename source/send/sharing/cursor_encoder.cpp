#include "send/sharing/cursor_encoder.h"

#include "core/error_report.h"
#include "core/huffman.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kCodingSize = sizeof(CursorCoding);
constexpr uint32_t kMaxPlainSize = 100;

std::span<uint8_t> BytesOf(const CHeapMem& mem)
{
    return {mem.Data(), mem.Length()};
}

} // namespace

std::span<const uint8_t> CCursorEncoder::Encode(const ASCursor& cursor)
{
    const TraceSite site{this, m_dialect.szEncoder, "Encode"};
    const CursorMessage message{m_lastShapeId == cursor.ulId ? m_dialect.positionType : m_dialect.shapeType,
                                cursor.position, cursor.ulId, cursor.logicalSize, cursor.info};
    const ASCursorInfo& shape = message.shape;
    if (message.HasShape() && ((shape.ulAndBitsLen && !shape.pAndBits) || (shape.ulXorBitsLen && !shape.pXorBits))) {
        site.Error("invalid argument. the cursor's bits are missing.");
        return {};
    }
    const uint64_t ullSize = kCodingSize + CursorBodySize(message);
    if (ullSize > UINT32_MAX || !m_memPlain.Reallocate(static_cast<uint32_t>(ullSize))) {
        site.Error("out of memory! wantsize = %u.", static_cast<uint32_t>(ullSize));
        return {};
    }

    const std::span<uint8_t> plain = BytesOf(m_memPlain);
    plain[0] = static_cast<uint8_t>(CursorCoding::kPlain);
    WriteCursorBody(message, plain.subspan(kCodingSize));
    m_lastShapeId = cursor.ulId;
    if (plain.size() <= kMaxPlainSize)
        return plain;

    if (TryHuffmanCompress(plain.subspan(kCodingSize)))
        return BytesOf(m_memCompressed);
    site.Warning("TryHuffmanCompress failed!");
    return plain;
}

void CCursorEncoder::DumpToLog(const char* szTag) const
{
    TraceObj(kTraceInfo, this, "%s::DumpToLog() [%s]", m_dialect.szEncoder, szTag);
}

bool CCursorEncoder::TryHuffmanCompress(std::span<const uint8_t> body)
{
    const TraceSite site{nullptr, m_dialect.szEncoder, "TryHuffmanCompress"};
    const std::optional<std::vector<uint8_t>> coded = huffman_encode_memory(body);
    if (!coded) {
        // The report is only an aid; the failure is traced below.
        (void)ReportErrorWithDataFile("huffman_encode_error.dat", body, "huffman encode error file");
        site.Error("huffman_encode_memory failed! bufinlen = %u.", static_cast<uint32_t>(body.size()));
        return false;
    }
    const uint32_t ulSize = kCodingSize + static_cast<uint32_t>(coded->size());
    if (!m_memCompressed.Reallocate(ulSize)) {
        site.Error("out of memory! ulWantCompressedSize = %u.", ulSize);
        return false;
    }
    m_memCompressed.Data()[0] = static_cast<uint8_t>(CursorCoding::kHuffman);
    std::ranges::copy(*coded, m_memCompressed.Data() + kCodingSize);
    return true;
}

} // namespace vantu
