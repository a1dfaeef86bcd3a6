#pragma once

#include "tov/picture/picture.h"

namespace vantu::codec {

// Tells a backdrop of one colour from what stands in front of it.
class CColourKey
{
public:
    explicit CColourKey(const tovBgStatInfo& statistics);

    // 0 for the backdrop, 255 for the subject.
    uint8_t Opacity(uint8_t y, uint8_t u, uint8_t v) const
    {
        const Shade& shade = m_shades[y];
        return m_opacity[shade.penalty + Distance(u, shade.u) + Distance(v, shade.v)];
    }

private:
    // What the backdrop looks like at one brightness, and how unlikely that brightness is.
    struct Shade
    {
        uint8_t u;
        uint8_t v;
        uint8_t penalty;
    };

    static int Distance(int a, int b) { return a > b ? a - b : b - a; }

    Shade m_shades[UINT8_MAX + 1];
    uint8_t m_opacity[3 * UINT8_MAX + 1];
};

// The statistics of the neighbourhood of a point, which may lie outside. The picture is I420 and at least 2 x 2.
tovBgStatInfo SampleBackdrop(const Picture& picture, int x, int y);

// The statistics of the colour that prevails along the top and the sides, where the subject is least likely to be.
tovBgStatInfo FindBackdrop(const Picture& picture);

} // namespace vantu::codec
