// Scaling and turning of pictures with one byte per sample.
#pragma once

#include "tov/picture/converter.h"

namespace vantu::codec {

constexpr bool IsRotation(uint32_t ulCode)
{
    return ulCode <= kTovRotate270;
}

// The destination has the source's format and its size after the turn.
tovResult Rotate(const Picture& source, tovRotation rotation, const Picture& destination);

// Scales any size to any size. Every source pixel contributes to a reduction, so thin strokes fade but never vanish.
class CScaler
{
public:
    tovResult Scale(const Picture& source, const Picture& destination);
    tovResult Scale(Plane source, const Plane& destination);

private:
    CPictureBuffer m_steps[2];
};

// Brings a picture of any format upright and into I420.
class CUprightConverter
{
public:
    // The result is the source itself where that will do, and otherwise lasts until the next call.
    tovResult Convert(const Picture& source, tovRotation rotation, Picture& upright);

private:
    CConverter m_converter;
    CPictureBuffer m_converted;
    CPictureBuffer m_rotated;
};

} // namespace vantu::codec
