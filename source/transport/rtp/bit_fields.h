// Packs fields into bytes and unpacks them, most significant bit first. The two classes have the same Field operation,
// so that one function can state a layout for both directions. The caller makes sure that the bytes suffice.
#pragma once

#include <climits>
#include <cstdint>
#include <span>

namespace vantu {

class CBitWriter
{
public:
    explicit CBitWriter(std::span<uint8_t> out) : m_out(out) {}

    // Up to 16 bits. The last byte is filled up with zeros.
    void Field(uint32_t ulValue, uint32_t ulBits)
    {
        m_bInRange &= ulValue >> ulBits == 0;
        m_ulPending = m_ulPending << ulBits | ulValue;
        for (m_ulPendingBits += ulBits; m_ulPendingBits >= CHAR_BIT; m_ulPendingBits -= CHAR_BIT)
            m_out[m_wholeBytes++] = static_cast<uint8_t>(m_ulPending >> (m_ulPendingBits - CHAR_BIT));
        if (m_ulPendingBits > 0)
            m_out[m_wholeBytes] = static_cast<uint8_t>(m_ulPending << (CHAR_BIT - m_ulPendingBits));
    }

    size_t GetSize() const { return m_wholeBytes + (m_ulPendingBits > 0); }

    // False once a value was too large for its field.
    bool IsInRange() const { return m_bInRange; }

private:
    std::span<uint8_t> m_out;
    size_t m_wholeBytes = 0;
    uint32_t m_ulPending = 0;
    uint32_t m_ulPendingBits = 0;
    bool m_bInRange = true;
};

class CBitReader
{
public:
    explicit CBitReader(std::span<const uint8_t> in) : m_in(in) {}

    // Up to 16 bits.
    template <class T>
    void Field(T& value, uint32_t ulBits)
    {
        for (; m_ulPendingBits < ulBits; m_ulPendingBits += CHAR_BIT)
            m_ulPending = m_ulPending << CHAR_BIT | m_in[m_bytesRead++];
        m_ulPendingBits -= ulBits;
        value = static_cast<T>(m_ulPending >> m_ulPendingBits & ((1u << ulBits) - 1));
    }

private:
    std::span<const uint8_t> m_in;
    size_t m_bytesRead = 0;
    uint32_t m_ulPending = 0;
    uint32_t m_ulPendingBits = 0;
};

} // namespace vantu
