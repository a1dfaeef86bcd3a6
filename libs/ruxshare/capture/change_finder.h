#pragma once

#include "ruxshare/capture/picture.h"

#include <vector>

namespace vantu::rux {

// Keeps a copy of the last picture, and tells in which tiles the next one differs from it.
class CChangeFinder
{
public:
    static constexpr int32_t kTileSize = 16;

    // The changed rectangles, relative to the valid one; all of that when the format is new.
    std::vector<VantuRect> Update(const Picture& picture);

    // Its data is null before the first picture, and when there was no memory for the copy.
    Picture Last() const { return m_last.View(); }
    void Forget() { m_last = {}; }

private:
    void UpdatePlane(const uint8_t* pNew, size_t offset, int32_t lPixelBytes, int32_t lSubsampling);
    std::vector<VantuRect> DirtyRectangles() const;

    PictureBuffer m_last;
    VantuSize m_tiles{};
    std::vector<uint8_t> m_dirty; // A flag for each tile, row by row.
};

} // namespace vantu::rux
