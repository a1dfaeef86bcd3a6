// Where a real host puts a real cipher. This one only scrambles, and shows the shape of the four calls.
#pragma once

#include "vantu/base.h"

namespace cipher {

constexpr uint8_t kMethod = 1;

inline vantu::KvResult Estimate(uint32_t ulLen, uint32_t* pulEstimatedLen)
{
    *pulEstimatedLen = ulLen;
    return vantu::kOk;
}

// Its own inverse.
inline vantu::KvResult Scramble(const uint8_t* pData, uint32_t ulLen, uint8_t* pOut, uint32_t* pulOutLen)
{
    for (uint32_t i = 0; i < ulLen; ++i)
        pOut[i] = static_cast<uint8_t>(pData[i] ^ (i * 73 + 41));
    *pulOutLen = ulLen;
    return vantu::kOk;
}

} // namespace cipher
