/*
 * Decodes flags, fixed-width fields and Exp-Golomb codes bit by bit, fetching a byte only when the
 * last is used up. A failure sticks, so a caller can parse a run of fields and check Failed once
 * at the end.
 */
#pragma once

#include "tov/h264/nal.h"

namespace vantu::codec {

// Reads the payload of a NAL unit, leaving out emulation prevention bytes. Once it has failed it yields zeros.
class CBitReader
{
public:
    // Skips the one-byte NAL header, so the unit must not be empty.
    explicit CBitReader(Nal nal) : m_rest(nal.subspan(1)) {}

    bool Failed() const { return m_bFailed; }
    // Counts payload bits consumed, without the header or any emulation prevention bytes.
    size_t Position() const { return 8 * m_nBytesLoaded - m_nBitsLeft; }

    bool Flag()
    {
        if (m_nBitsLeft == 0 && !LoadByte())
            return false;
        return (m_byte >> --m_nBitsLeft) & 1;
    }

    uint32_t Bits(int count)
    {
        uint32_t value = 0;
        while (count-- > 0)
            value = value << 1 | Flag();
        return value;
    }

    // An unsigned Exp-Golomb code. One above the limit is a failure.
    uint32_t Unsigned(uint32_t limit = UINT32_MAX)
    {
        constexpr int kLongestPrefix = 31;
        int zeros = 0;
        // The bits 00101 have two zeros, giving 3 + 1 = 4. Failing at the 32nd zero keeps the
        // shift below 32.
        while (!Flag() && !m_bFailed)
            m_bFailed = ++zeros > kLongestPrefix;
        const uint32_t value = m_bFailed ? 0 : (1u << zeros) - 1 + Bits(zeros);
        m_bFailed |= value > limit;
        return m_bFailed ? 0 : value;
    }

    int32_t Signed(uint32_t largestMagnitude = INT32_MAX)
    {
        // Codes 1, 2, 3, 4 stand for 1, -1, 2, -2, hence the doubled limit.
        const uint32_t code = Unsigned(2 * largestMagnitude);
        const auto magnitude = static_cast<int32_t>(code / 2 + code % 2);
        return code % 2 ? magnitude : -magnitude;
    }

private:
    [[nodiscard]] bool LoadByte()
    {
        if (m_nZeroBytes >= 2 && !m_rest.empty() && m_rest[0] == kEmulationPrevention) {
            m_rest = m_rest.subspan(1);
            m_nZeroBytes = 0;
        }
        // Tested after the skip, since the skipped byte may have been the last.
        m_bFailed |= m_rest.empty();
        if (m_bFailed)
            return false;
        m_byte = m_rest[0];
        m_rest = m_rest.subspan(1);
        m_nZeroBytes = m_byte == 0 ? m_nZeroBytes + 1 : 0;
        m_nBitsLeft = 8;
        ++m_nBytesLoaded;
        return true;
    }

    Bytes m_rest;
    uint8_t m_byte = 0;
    int m_nBitsLeft = 0;
    size_t m_nBytesLoaded = 0;
    int m_nZeroBytes = 0;
    bool m_bFailed = false;
};

} // namespace vantu::codec
