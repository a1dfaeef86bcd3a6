#pragma once

#include <cstdint>
#include <optional>

namespace vantu {

// Lets something happen again only after more than a period has passed. It takes no lock.
class CRateLimit
{
public:
    // True the first time. When true, the period starts anew.
    bool Allows(uint32_t ulNow, uint32_t ulPeriodMs)
    {
        if (m_lastMs && ulNow - *m_lastMs <= ulPeriodMs)
            return false;
        Restart(ulNow);
        return true;
    }

    void Restart(uint32_t ulNow) { m_lastMs = ulNow; }

private:
    std::optional<uint32_t> m_lastMs;
};

} // namespace vantu
