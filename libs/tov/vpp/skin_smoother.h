#pragma once

#include "tov/picture/geometry.h"

namespace vantu::codec {

// Evens out small differences of brightness wherever an I420 picture has the colour of skin. Large differences (eyes,
// hair, outlines) are left alone, and so is everything of another colour.
class CSkinSmoother
{
public:
    tovResult Smooth(const Picture& source, const Picture& destination);

private:
    CPictureBuffer m_luma;
    CPictureBuffer m_strength;
};

} // namespace vantu::codec
