// Sequence numbers, picture ids and time stamps, which all wrap.
#pragma once

#include <cstdint>
#include <optional>

namespace vantu {

// Exactly half the range ahead counts as newer.
constexpr bool IsNewerSequenceNumber(uint16_t a, uint16_t b)
{
    return a != b && static_cast<uint16_t>(a - b) <= 0x8000;
}

constexpr bool IsNewerTimestamp(uint32_t a, uint32_t b)
{
    return a != b && a - b <= 0x80000000;
}

// Turns time stamps that stand still or step back into ones that strictly increase.
class CIncreasingTimestamp
{
public:
    uint32_t Next(uint32_t ulValue)
    {
        m_last = !m_last || IsNewerTimestamp(ulValue, *m_last) ? ulValue : *m_last + 1;
        return *m_last;
    }

    // The next value is taken as it is.
    void Reset() { m_last.reset(); }

private:
    std::optional<uint32_t> m_last;
};

} // namespace vantu
