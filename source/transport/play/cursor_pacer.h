#pragma once

#include <cstdint>
#include <optional>

namespace vantu {

// Spaces cursor updates as they were sent, a little faster while they queue up, whatever the picture does.
class CCursorPacer
{
public:
    // The delay, or nothing when the update should be dropped.
    std::optional<uint32_t> GetDelay(uint32_t ulCursorCount, uint32_t ulCursorTimeMs, uint32_t ulNow);

private:
    uint32_t m_ulLastCursorPlayRtpTimeMs = 0;
    uint32_t m_ulLastCursorPlayLocalTimeMs = 0;
};

} // namespace vantu
