#pragma once

#include "render/renderer_fixture.h"

namespace vantu {

// Many frames and many lives of a renderer on one back end. Each leak program instantiates it for a few back ends, so
// that they run side by side.
class Leaks : public RendererTest, public testing::WithParamInterface<BackEnd>
{
protected:
    // A small window keeps the software renderer quick: most of a life is building and tearing down its device.
    void RunOneLife(int nFrames);
};

} // namespace vantu
