#pragma once

#include "tov/picture/geometry.h"

namespace vantu::codec {

// Doubles an I420 picture by directional cubic convolution: a new luma sample on an edge is interpolated along that
// edge, never across it, which keeps diagonals free of steps. Chroma has no detail worth that, and is doubled plainly.
class CCubicDoubler
{
public:
    tovResult Double(const Picture& source, const Picture& destination);

private:
    tovResult DoubleLuma(const Plane& source, const Plane& destination);

    CScaler m_scaler;
    CPictureBuffer m_corners;
    CPictureBuffer m_centres;
    CPictureBuffer m_row;
};

} // namespace vantu::codec
