/*
 * Turns a change to a drawing into bytes and back. A fixed header holds the version, kind, user
 * and stroke id, and an added stroke follows it with its own fixed part and then the face, text
 * and points. Writing sizes the buffer first and fills it in one pass, so the size calculation,
 * the writer and the reader must agree field by field. Reading takes nothing on trust: a wrong
 * version, kind, count or length yields no change at all.
 */
#include "ruxshare/annotation/annotation_data.h"

#include "core/byte_stream.h"

namespace vantu::rux {
namespace {

// One byte each for version and kind, then four each for user and stroke id: 1 + 1 + 4 + 4 = 10.
constexpr size_t kHeaderBytes = 10;
constexpr size_t kStrokeHeaderBytes = 23;
constexpr size_t kPointBytes = 4;

// For example, a face of 5 bytes, a text of 2 units and 3 points take 23 + 5 + 4 + 12 = 44 bytes.
size_t StrokeBytes(size_t faceLength, size_t textLength, size_t pointCount)
{
    return kStrokeHeaderBytes + faceLength + textLength * sizeof(char16_t) + pointCount * kPointBytes;
}

void WriteStroke(CByteStream<>& stream, const Stroke& stroke)
{
    stream.WriteUInt8(static_cast<uint8_t>(stroke.tool));
    stream.WriteUInt32(stroke.ulLineColour).WriteUInt16(stroke.usLineStyle).WriteUInt8(stroke.ucLineWidth);
    stream.WriteUInt32(stroke.ulFillColour);
    stream.WriteUInt32(stroke.ulTextColour).WriteUInt8(stroke.ucFontSize).WriteUInt8(stroke.ucFontStyle);
    // The counts are narrowed here, so a face must fit in 255 bytes, and the text and the points
    // in 65535 entries, or the buffer's size and its counts disagree.
    stream.WriteUInt8(static_cast<uint8_t>(stroke.strFace.size()));
    stream.WriteUInt16(static_cast<uint16_t>(stroke.strText.size()));
    stream.WriteUInt16(static_cast<uint16_t>(stroke.points.size()));

    stream.AppendBytes(stroke.strFace.data(), static_cast<uint32_t>(stroke.strFace.size()));
    for (const char16_t unit : stroke.strText)
        stream.WriteUInt16(unit);
    for (const VantuPoint& point : stroke.points)
        stream.WriteUInt16(static_cast<uint16_t>(point.x)).WriteUInt16(static_cast<uint16_t>(point.y));
}

bool ReadStroke(std::span<const uint8_t> data, Stroke& stroke)
{
    if (data.size() < kStrokeHeaderBytes)
        return false;

    CByteStream stream(data.data());
    stroke.tool = static_cast<ASAnnoTool>(stream.ReadUInt8());
    stroke.ulLineColour = stream.ReadUInt32();
    stroke.usLineStyle = stream.ReadUInt16();
    stroke.ucLineWidth = stream.ReadUInt8();
    stroke.ulFillColour = stream.ReadUInt32();
    stroke.ulTextColour = stream.ReadUInt32();
    stroke.ucFontSize = stream.ReadUInt8();
    stroke.ucFontStyle = stream.ReadUInt8();
    const uint8_t ucFaceLength = stream.ReadUInt8();
    const uint16_t usTextLength = stream.ReadUInt16();
    const uint16_t usPointCount = stream.ReadUInt16();

    // The eraser lies within the range but leaves no stroke of its own.
    const bool bDraws =
        stroke.tool >= kAnnoToolPen && stroke.tool <= kAnnoToolPointer && stroke.tool != kAnnoToolEraser;
    // The exact size is checked before the variable part is read, which keeps the reads below
    // within the data and rejects trailing bytes.
    if (!bDraws || stroke.ucLineWidth == 0 || stroke.ucFontSize == 0 || usTextLength > Stroke::kMaxTextLength ||
        usPointCount == 0 || usPointCount > Stroke::kMaxPoints ||
        data.size() != StrokeBytes(ucFaceLength, usTextLength, usPointCount))
        return false;

    stroke.strFace.assign(reinterpret_cast<const char*>(stream.Skip(ucFaceLength)), ucFaceLength);
    stroke.strText.resize(usTextLength);
    for (char16_t& unit : stroke.strText)
        unit = stream.ReadUInt16();
    stroke.points.resize(usPointCount);
    // Braces evaluate from left to right, so x is read before y. The cast to int16_t restores the
    // sign: -5 travels as 65531.
    for (VantuPoint& point : stroke.points)
        point = {static_cast<int16_t>(stream.ReadUInt16()), static_cast<int16_t>(stream.ReadUInt16())};
    return true;
}

} // namespace

std::vector<uint8_t> WriteDrawingChange(const DrawingChange& change)
{
    const Stroke* const pStroke = change.pStroke.get();
    std::vector<uint8_t> data(
        kHeaderBytes +
        (pStroke ? StrokeBytes(pStroke->strFace.size(), pStroke->strText.size(), pStroke->points.size()) : 0));

    CByteStream stream(data.data());
    stream.WriteUInt8(kAnnotationVersion).WriteUInt8(static_cast<uint8_t>(change.kind));
    stream.WriteUInt32(change.ulUserId).WriteUInt32(change.ulStrokeId);
    if (pStroke)
        WriteStroke(stream, *pStroke);
    return data;
}

std::optional<DrawingChange> ReadDrawingChange(std::span<const uint8_t> data)
{
    CByteStream stream(data.data());
    // The size is tested first, so an empty span is not read from.
    if (data.size() < kHeaderBytes || stream.ReadUInt8() != kAnnotationVersion)
        return std::nullopt;

    const DrawingChange change{static_cast<DrawingChange::Kind>(stream.ReadUInt8()), stream.ReadUInt32(),
                               stream.ReadUInt32()};
    if (change.kind != DrawingChange::Kind::Add) {
        // A change without a stroke must end with the header.
        const bool bValid = change.kind <= DrawingChange::Kind::ClearOthers && data.size() == kHeaderBytes;
        return bValid ? std::optional(change) : std::nullopt;
    }

    // The owner and id come from the header, as the stroke's own bytes do not repeat them.
    Stroke stroke{.ulUserId = change.ulUserId, .ulId = change.ulStrokeId};
    if (!ReadStroke(data.subspan(kHeaderBytes), stroke))
        return std::nullopt;
    return DrawingChange::Adding(std::make_shared<Stroke>(std::move(stroke)));
}

} // namespace vantu::rux
