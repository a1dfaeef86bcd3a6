#include "sharing/view/remote_cursor.h"

#include "sharing/view/view_geometry.h"

#include <cstring>

namespace vantu {
namespace {

RenderCursorDesc Describe(const ASCursorInfo& info)
{
    return {.ulWidth = static_cast<uint32_t>(info.nWidth),
            .ulHeight = static_cast<uint32_t>(info.nHeight),
            .ulBytesPerRow = static_cast<uint32_t>(info.nWidthBytes),
            .planes = info.ucPlanes,
            .bitsPerPixel = info.ucBitsPixel};
}

} // namespace

bool CRemoteCursor::IsDrawable(const ASCursorInfo& info)
{
    return info.pAndBits && info.pXorBits && info.ucBitsPixel != 0 &&
           info.ulAndBitsLen <= UINT32_MAX - info.ulXorBitsLen &&
           CursorPlanesCoverShape(Describe(info), info.ulAndBitsLen, info.ulXorBitsLen);
}

bool CRemoteCursor::UpdateCursorBuffer(const TraceSite& site, const ASCursor& cursor, void* hInstance)
{
    m_size = ToSize(cursor.logicalSize);
    m_position = {ToCoordinate(cursor.position.x), ToCoordinate(cursor.position.y)};
    if (HasShape(cursor.ulId))
        return true;

    const ASCursorInfo& info = cursor.info;
    m_bHasShape = m_bits.Reallocate(info.ulAndBitsLen + info.ulXorBitsLen);
    if (!m_bHasShape) {
        site.Error("out of memory! wantsize = %u.", info.ulAndBitsLen + info.ulXorBitsLen);
        return false;
    }
    std::memcpy(m_bits.Data(), info.pAndBits, info.ulAndBitsLen);
    std::memcpy(m_bits.Data() + info.ulAndBitsLen, info.pXorBits, info.ulXorBitsLen);

    m_hotSpot = {info.nHotSpotX, info.nHotSpotY};
    m_shape = Describe(info);
    m_shape.hInstance = hInstance;
    m_shape.ulId = cursor.ulId;
    m_shape.pAndBits = m_bits.Data();
    m_shape.pColorBits = m_bits.Data() + info.ulAndBitsLen;
    return true;
}

VantuRect CRemoteCursor::CursorRect() const
{
    return {ToCoordinate(m_position.x - int64_t{m_hotSpot.x} * m_size.width / m_shape.ulWidth),
            ToCoordinate(m_position.y - int64_t{m_hotSpot.y} * m_size.height / m_shape.ulHeight), m_size.width,
            m_size.height};
}

VantuRect CRemoteCursor::CursorRectInPicture(const VantuSize& logical, const VantuSize& picture) const
{
    return Rescale(CursorRect(), logical, picture);
}

} // namespace vantu
