#pragma once

#include "tov/picture/picture.h"

namespace vantu::codec {

// Converts between pixel formats: directly where libyuv can, otherwise by way of BGRA.
class CConverter
{
public:
    // Both pictures have the same size, which may be odd.
    tovResult Convert(const Picture& source, const Picture& destination);

private:
    tovResult ConvertEven(const Picture& source, const Picture& destination);
    tovResult ConvertPadded(const Picture& source, const Picture& destination);

    CPictureBuffer m_band;
    CPictureBuffer m_paddedSource;
    CPictureBuffer m_paddedDestination;
};

} // namespace vantu::codec
