/*
 * Compares each new picture with a stored copy and turns the differences into rectangles. Update
 * copies the picture whole when its format is new; otherwise it clears m_dirty, lets UpdatePlane
 * flag the changed tiles plane by plane, and has DirtyRectangles join the flags. UpdatePlane also
 * brings the copy up to date, so a difference is reported once and the next picture is compared
 * with this one.
 */
#include "ruxshare/capture/change_finder.h"

#include "core/arithmetic.h"
#include "core/rect.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace vantu::rux {
namespace {

// Nearly all of the time goes here, and the memcmp of Windows' C library takes a few bytes at a time.
bool SameBytes(const uint8_t* pA, const uint8_t* pB, size_t count)
{
    constexpr size_t kVector = sizeof(__m128i);
    constexpr int kAllEqual = 0xFFFF;
    const auto difference = [pA, pB](size_t i) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pA + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(pB + i)));
    };

    // Differences are gathered with OR and tested once after the loops; a byte of the sum stays
    // zero only if it was equal in every vector. With a count of 100, one step takes 64 bytes, two
    // more take 32, and memcmp takes the last 4.
    __m128i any = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 4 * kVector <= count; i += 4 * kVector) {
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(difference(i), difference(i + kVector)),
                                             _mm_or_si128(difference(i + 2 * kVector), difference(i + 3 * kVector))));
    }
    for (; i + kVector <= count; i += kVector)
        any = _mm_or_si128(any, difference(i));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == kAllEqual &&
           (i == count || std::memcmp(pA + i, pB + i, count - i) == 0);
}

// Adds a run of tiles, or grows the rectangle of the same width that ends just above it.
void AddRun(std::vector<VantuRect>& rects, const VantuRect& run)
{
    // Runs arrive row by row from the top, so a rectangle that ends just above is near the back.
    const auto above = std::find_if(rects.rbegin(), rects.rend(), [&run](const VantuRect& rc) {
        return rc.x == run.x && rc.width == run.width && rc.y + rc.height == run.y;
    });
    if (above == rects.rend())
        rects.push_back(run);
    else
        above->height += run.height;
}

} // namespace

std::vector<VantuRect> CChangeFinder::Update(const Picture& picture)
{
    const PictureFormat& format = picture.format;
    if (!m_last.pData || format != m_last.format) {
        // If this allocation fails, nothing is reported, and the null pData makes the next call
        // try again.
        m_last = PictureBuffer(format);
        if (!m_last.pData)
            return {};
        std::memcpy(m_last.pData.get(), picture.pData, format.Bytes());
        m_tiles = {AlignUp(format.size.width, kTileSize) / kTileSize,
                   AlignUp(format.size.height, kTileSize) / kTileSize};
        return {{0, 0, format.rcValid.width, format.rcValid.height}};
    }

    m_dirty.assign(static_cast<size_t>(m_tiles.width) * m_tiles.height, false);
    if (format.pixels == pf_i420) {
        UpdatePlane(picture.pData, 0, 1, 1);
        UpdatePlane(picture.pData, format.OffsetU(), 1, 2);
        UpdatePlane(picture.pData, format.OffsetV(), 1, 2);
    } else {
        UpdatePlane(picture.pData, 0, kArgbPixelBytes, 1);
    }
    return DirtyRectangles();
}

void CChangeFinder::UpdatePlane(const uint8_t* pNew, size_t offset, int32_t lPixelBytes, int32_t lSubsampling)
{
    // In I420 a luma row 1920 wide has tiles of 16 bytes and a chroma row of 960 bytes has tiles
    // of 8. Both give 120 tiles, so a flag covers the same part of the picture in all three
    // planes.
    const size_t rowBytes = static_cast<size_t>(m_last.format.size.width / lSubsampling) * lPixelBytes;
    const size_t tileBytes = static_cast<size_t>(kTileSize / lSubsampling) * lPixelBytes;

    // Here y counts rows of the picture, not of the plane: chroma row 8 has y 16 and belongs to
    // the second row of tiles.
    for (int32_t y = 0; y < m_last.format.size.height; y += lSubsampling, offset += rowBytes) {
        const uint8_t* pNewRow = pNew + offset;
        uint8_t* pLastRow = m_last.pData.get() + offset;
        if (SameBytes(pNewRow, pLastRow, rowBytes))
            continue;

        uint8_t* pDirty = &m_dirty[static_cast<size_t>(y / kTileSize) * m_tiles.width];
        // A flag set by an earlier row or plane stays set and saves the comparison. The last tile
        // may be narrower, hence the minimum.
        for (size_t x = 0; x < rowBytes; x += tileBytes, ++pDirty)
            *pDirty = *pDirty || !SameBytes(pNewRow + x, pLastRow + x, std::min(tileBytes, rowBytes - x));
        std::memcpy(pLastRow, pNewRow, rowBytes);
    }
}

std::vector<VantuRect> CChangeFinder::DirtyRectangles() const
{
    constexpr size_t kMaxRectangles = 256; // Beyond this, handling them costs more than the pixels between them.
    const VantuRect& rcValid = m_last.format.rcValid;
    const VantuRect rcWhole{0, 0, rcValid.width, rcValid.height};

    std::vector<VantuRect> rects;
    for (int32_t lRow = 0; lRow < m_tiles.height; ++lRow) {
        const uint8_t* const pRow = &m_dirty[static_cast<size_t>(lRow) * m_tiles.width];
        const uint8_t* const pEnd = pRow + m_tiles.width;
        for (const uint8_t* pRun = std::find(pRow, pEnd, true); pRun != pEnd;) {
            const uint8_t* const pRunEnd = std::find(pRun, pEnd, false);
            // Tiles start at the picture's corner, the result at the valid rectangle's. With
            // rcValid.x at 8, the first two tiles give a run from -8 with width 32, which the
            // intersection cuts to 0 with width 24.
            const VantuRect run{static_cast<int32_t>(pRun - pRow) * kTileSize - rcValid.x, lRow * kTileSize - rcValid.y,
                                static_cast<int32_t>(pRunEnd - pRun) * kTileSize, kTileSize};
            if (const std::optional<VantuRect> inside = IntersectRectXYWH(run, rcWhole))
                AddRun(rects, *inside);
            pRun = std::find(pRunEnd, pEnd, true);
        }
        if (rects.size() > kMaxRectangles)
            return {rcWhole};
    }
    return rects;
}

} // namespace vantu::rux
