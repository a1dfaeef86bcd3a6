#pragma once

#include "tov/picture/geometry.h"

namespace vantu::codec {

// destination = alpha * front + (1 - alpha) * back, over the destination's size. It may be one of the sources.
void BlendPlanes(const Plane& front, const Plane& back, const Plane& alpha, const Plane& destination);

// Lays an I420 overlay with straight alpha over an I420 canvas.
class CBlender
{
public:
    tovResult Blend(const Picture& overlay, const Plane& alpha, const tovRect& place, const Picture& canvas);

private:
    tovResult BlendPlane(const Plane& overlay, const Plane& alpha, const tovRect& place, const Plane& canvas);
    std::optional<Plane> Fit(const Plane& plane, const tovRect& place, CPictureBuffer& buffer);

    CScaler m_scaler;
    CPictureBuffer m_scaledOverlay;
    CPictureBuffer m_scaledAlpha;
};

} // namespace vantu::codec
