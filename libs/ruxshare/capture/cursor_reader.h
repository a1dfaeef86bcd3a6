#pragma once

#include "core/time/wraparound.h"
#include "ruxshare/common/gdi.h"
#include "ruxshare/ruxshare.h"

#include <optional>

namespace vantu::rux {

// Tells a sink what has changed about the mouse cursor. The capture thread's.
class CCursorReader
{
public:
    void Report(rux_captured_data_sink& sink, const VantuRect& rcArea);
    // The next report is complete.
    void Forget();

private:
    std::optional<HCURSOR> m_hShape; // Null while the cursor is hidden.
    std::optional<VantuPoint> m_position;
    uint32_t m_ulPositionSentMs = 0;
    CIncreasingTimestamp m_stamps;
};

} // namespace vantu::rux
