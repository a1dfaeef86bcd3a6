#pragma once

#include <bitset>
#include <cstdint>

namespace vantu {

// True when two sequence numbers are at least this far apart, whichever way round the circle one goes.
constexpr bool IsDistant(uint16_t a, uint16_t b, uint16_t usDistance)
{
    return static_cast<uint16_t>(a - b) >= usDistance && static_cast<uint16_t>(b - a) >= usDistance;
}

// A set of sequence numbers that never allocates.
class CSequenceSet
{
public:
    bool Contains(uint16_t usSeq) const { return m_bits[usSeq]; }
    void Insert(uint16_t usSeq) { m_bits[usSeq] = true; }

    void EraseDistant(uint16_t usSeq, uint16_t usDistance)
    {
        const Bits before = m_bits;
        m_bits.reset();
        for (int iOffset = 1 - usDistance; iOffset < usDistance; ++iOffset) {
            const auto usNear = static_cast<uint16_t>(usSeq + iOffset);
            m_bits[usNear] = before[usNear];
        }
    }

private:
    using Bits = std::bitset<UINT16_MAX + 1>;

    Bits m_bits;
};

} // namespace vantu
