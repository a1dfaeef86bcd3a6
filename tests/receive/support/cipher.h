#pragma once

#include "vantu/channel.h"

#include <algorithm>
#include <atomic>

namespace vantu::test {

// Makes the data longer, overestimates, and refuses to decrypt what it has not encrypted.
class CTestCipher final : public IBitstreamEncryptionFilter
{
public:
    static constexpr uint8_t kMethod = 2;

    KvResult EncryptEstimate(uint8_t* puMethod, const uint8_t*, uint32_t ulLen, uint32_t* pulEstimatedLen) override
    {
        *puMethod = kMethod;
        *pulEstimatedLen = ulLen + 2 * kSealSize;
        return kOk;
    }

    KvResult Encrypt(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                     uint32_t* pulOutLen) override
    {
        *puMethod = kMethod;
        std::transform(pData, pData + ulLen, std::fill_n(pOut, kSealSize, kSeal), Scramble);
        *pulOutLen = ulLen + kSealSize;
        return kOk;
    }

    KvResult DecryptEstimate(uint8_t uMethod, const uint8_t*, uint32_t ulLen, uint32_t* pulEstimatedLen) override
    {
        *pulEstimatedLen = ulLen;
        return uMethod == kMethod ? kOk : kFailed;
    }

    KvResult Decrypt(uint8_t, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut, uint32_t* pulOutLen) override
    {
        if (bRefuses || ulLen < kSealSize || std::count(pData, pData + kSealSize, kSeal) != kSealSize)
            return kFailed;
        std::transform(pData + kSealSize, pData + ulLen, pOut, Scramble);
        *pulOutLen = ulLen - kSealSize;
        return kOk;
    }

    std::atomic<bool> bRefuses = false; // to decrypt

private:
    static constexpr uint8_t kSeal = 0xC3;
    static constexpr uint8_t kSealSize = 7;

    static uint8_t Scramble(uint8_t uByte) { return uByte ^ 0x5A; }
};

} // namespace vantu::test
