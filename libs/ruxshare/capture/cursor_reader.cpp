#include "ruxshare/capture/cursor_reader.h"

#include "core/arithmetic.h"
#include "core/os/clock.h"

#include <cstring>
#include <vector>

namespace vantu::rux {
namespace {

// A resting cursor is repeated, for a receiver that has joined since it last moved.
constexpr uint32_t kRepeatMs = 1000;

// Shapes are padded to this many pixels, so that a mask row has one length whether it is aligned to 16 or to 32 bits.
constexpr int32_t kWidthStep = 32;

constexpr uint32_t kColourBits = 0x00FFFFFF;

// One of a cursor's bitmaps as 32-bit pixels; a set bit of a monochrome one is white.
struct Pixels
{
    explicit Pixels(HBITMAP hBitmap)
    {
        BITMAP bitmap{};
        if (!hBitmap || !GetObjectW(hBitmap, sizeof(bitmap), &bitmap))
            return;
        BITMAPINFO info = TopDownBitmapInfo({bitmap.bmWidth, bitmap.bmHeight});
        values.resize(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
        if (GetDIBits(CScreenDC(), hBitmap, 0, bitmap.bmHeight, values.data(), &info, DIB_RGB_COLORS))
            size = {bitmap.bmWidth, bitmap.bmHeight};
    }

    uint32_t At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * size.width + x]; }
    bool IsSet(int32_t x, int32_t y) const { return (At(x, y) & kColourBits) != 0; }

    VantuSize size{};
    std::vector<uint32_t> values;
};

// A shape record that is transparent until its pixels are set.
class CShapeRecord
{
public:
    CShapeRecord(const VantuSize& size, const VantuPoint& hotSpot, uint8_t ucBitsPerPixel)
    {
        const int32_t lWidth = AlignUp(size.width, kWidthStep);
        m_maskPitch = lWidth / 8;
        m_colourPitch = m_maskPitch * ucBitsPerPixel;
        m_colourOffset = sizeof(rux_cursor_shape) + m_maskPitch * size.height;
        m_bytes.resize(m_colourOffset + m_colourPitch * size.height + 1);

        const rux_cursor_shape head{.common = {static_cast<uint32_t>(m_bytes.size()), rux_data_cursor_shape},
                                    .hot_spot = hotSpot,
                                    .width = lWidth,
                                    .height = size.height,
                                    .width_bytes = static_cast<int32_t>(m_colourPitch),
                                    .planes = 1,
                                    .bits_per_pixel = ucBitsPerPixel};
        std::memcpy(m_bytes.data(), &head, sizeof(head));
        std::memset(&m_bytes[sizeof(head)], UINT8_MAX, m_colourOffset - sizeof(head));
    }

    void ClearAndBit(int32_t x, int32_t y) { m_bytes[sizeof(rux_cursor_shape) + y * m_maskPitch + x / 8] &= ~Bit(x); }
    void SetXorBit(int32_t x, int32_t y) { m_bytes[m_colourOffset + y * m_colourPitch + x / 8] |= Bit(x); }
    void SetColour(int32_t x, int32_t y, uint32_t ulPixel)
    {
        std::memcpy(&m_bytes[m_colourOffset + y * m_colourPitch + x * sizeof(ulPixel)], &ulPixel, sizeof(ulPixel));
    }

    const rux_common* Head() const { return reinterpret_cast<const rux_common*>(m_bytes.data()); }

private:
    static uint8_t Bit(int32_t x) { return 0x80 >> (x % 8); }

    size_t m_maskPitch;
    size_t m_colourPitch;
    size_t m_colourOffset;
    std::vector<uint8_t> m_bytes;
};

// A hidden cursor has a transparent shape, and one that cannot be read is taken for the arrow.
CShapeRecord ReadShape(HCURSOR hCursor)
{
    ICONINFO info{};
    if (hCursor && !GetIconInfo(hCursor, &info))
        GetIconInfo(LoadCursorW(nullptr, IDC_ARROW), &info);
    const GdiObject<HBITMAP> hMask(info.hbmMask);
    const GdiObject<HBITMAP> hColour(info.hbmColor);
    const Pixels mask(hMask.get());
    const Pixels colour(hColour.get());

    // A monochrome cursor has its XOR mask below its AND mask.
    const bool bColour = hColour && colour.size == mask.size;
    const VantuSize size{mask.size.width, bColour ? mask.size.height : mask.size.height / 2};
    if (size.height == 0)
        return CShapeRecord({kWidthStep, kWidthStep}, {}, 1);

    CShapeRecord record(size, {static_cast<int32_t>(info.xHotspot), static_cast<int32_t>(info.yHotspot)},
                        bColour ? 32 : 1);
    for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
            if (!mask.IsSet(x, y))
                record.ClearAndBit(x, y);
            if (bColour)
                record.SetColour(x, y, colour.At(x, y));
            else if (mask.IsSet(x, size.height + y))
                record.SetXorBit(x, y);
        }
    }
    return record;
}

} // namespace

void CCursorReader::Report(rux_captured_data_sink& sink, const VantuRect& rcArea)
{
    CURSORINFO info{.cbSize = sizeof(info)};
    if (!GetCursorInfo(&info))
        return;

    const uint32_t ulNow = NowMs();
    const VantuPoint position{info.ptScreenPos.x - rcArea.x, info.ptScreenPos.y - rcArea.y};
    if (position != m_position || ulNow - m_ulPositionSentMs >= kRepeatMs) {
        m_position = position;
        m_ulPositionSentMs = ulNow;
        const rux_cursor_position record{{sizeof(record), rux_data_cursor_position}, position};
        sink.on_cursor_data(&record.common, sizeof(record), m_stamps.Next(ulNow));
    }

    const HCURSOR hShape = (info.flags & CURSOR_SHOWING) ? info.hCursor : nullptr;
    if (hShape != m_hShape) {
        m_hShape = hShape;
        const CShapeRecord record = ReadShape(hShape);
        sink.on_cursor_data(record.Head(), record.Head()->size, m_stamps.Next(ulNow));
    }
}

void CCursorReader::Forget()
{
    m_hShape.reset();
    m_position.reset();
}

} // namespace vantu::rux
