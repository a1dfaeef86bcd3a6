#pragma once

#include "transport/play/layered_play_control.h"

namespace vantu {

// Play-out of camera video.
class CVideoPlayControl : public CLayeredPlayControl
{
public:
    CVideoPlayControl();

    // Forgets everything. Always true.
    [[nodiscard]] bool Init();
};

} // namespace vantu
