// Where a real host puts a real cipher. This one only scrambles, and shows the shape of the four calls.
#pragma once

#include "vantu/base.h"

namespace cipher {

constexpr uint8_t kMethod = 1;

inline vantu::KvResult DecryptEstimate(uint32_t ulLen, uint32_t* pulEstimatedLen)
{
    *pulEstimatedLen = ulLen;
    return vantu::kOk;
}

inline vantu::KvResult Decrypt(const uint8_t* pData, uint32_t ulLen, uint8_t* pOut, uint32_t* pulOutLen)
{
    for (uint32_t i = 0; i < ulLen; ++i)
        pOut[i] = static_cast<uint8_t>(pData[i] ^ (i * 73 + 41));
    *pulOutLen = ulLen;
    return vantu::kOk;
}

// The scrambling is its own inverse. Both calls name the method, which travels with the packets.
inline vantu::KvResult EncryptEstimate(uint8_t* puMethod, uint32_t ulLen, uint32_t* pulEstimatedLen)
{
    *puMethod = kMethod;
    return DecryptEstimate(ulLen, pulEstimatedLen);
}

inline vantu::KvResult Encrypt(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                               uint32_t* pulOutLen)
{
    *puMethod = kMethod;
    return Decrypt(pData, ulLen, pOut, pulOutLen);
}

} // namespace cipher
