#pragma once

#include <cstdint>
#include <type_traits>

namespace vantu {

template <class T>
constexpr T AlignUp(T value, std::type_identity_t<T> multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

template <class T>
constexpr T AlignDown(T value, std::type_identity_t<T> multiple)
{
    return value / multiple * multiple;
}

// Within 0.01, as frame rates and texture coordinates are compared. A NaN equals nothing.
constexpr bool FloatNearlyEqual(float a, float b)
{
    const float fDifference = a - b;
    return fDifference < 0.01 && fDifference > -0.01;
}

// Bit nIndex of a row whose bytes are filled from their most significant bit.
constexpr uint8_t GetMaskBit(int32_t nIndex, const uint8_t* pRow)
{
    return (pRow[nIndex / 8] >> (7 - nIndex % 8)) & 1;
}

constexpr uint32_t LowWord(uint64_t ullValue)
{
    return static_cast<uint32_t>(ullValue);
}

constexpr uint32_t HighWord(uint64_t ullValue)
{
    return static_cast<uint32_t>(ullValue >> 32);
}

constexpr uint64_t JoinWords(uint32_t ulLow, uint32_t ulHigh)
{
    return (uint64_t{ulHigh} << 32) | ulLow;
}

} // namespace vantu
