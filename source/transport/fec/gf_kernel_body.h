// The one body of the vector kernels. TOps, which must be local to its file, supplies the instructions.
#pragma once

#include "transport/fec/gf_kernel.h"

#include <string.h>

namespace vantu {

// Sums a few outputs at a time, one strip after another, in registers: each input byte is split into its halves once
// for all of them, and each output byte is written once.
template <class TOps>
class CGfKernel
{
public:
    static void Combine(const GfKernelJob& job) { CombineFrom<kMaxRows>(job, 0); }

private:
    using Vector = typename TOps::Vector;

    // 64-bit code has sixteen vector registers and 32-bit code eight.
    static constexpr uint32_t kMaxRows = 4;
    static constexpr uint32_t kLanes = sizeof(void*) == 8 ? 2 : 1;
    static constexpr uint32_t kStripSize = kLanes * sizeof(Vector);
    static_assert(kGfBlockSize % kStripSize == 0);

    template <uint32_t kRows>
    static void CombineFrom(const GfKernelJob& job, uint32_t ulRow)
    {
        for (; ulRow + kRows <= job.ulOutputCount; ulRow += kRows) {
            for (uint32_t ulOffset = 0; ulOffset < job.ulSize; ulOffset += kStripSize)
                CombineStrip<kRows>(job, ulRow, ulOffset);
        }
        if constexpr (kRows > 1)
            CombineFrom<kRows - 1>(job, ulRow);
    }

    template <uint32_t kRows>
    static void CombineStrip(const GfKernelJob& job, uint32_t ulRow, uint32_t ulOffset)
    {
        Vector sums[kRows][kLanes] = {};
        const uint32_t ulCount = job.ulInputCount;
        const uint8_t* pFactors = job.pFactors + ulRow * ulCount;
        for (uint32_t i = 0; i < ulCount; ++i) {
            const uint8_t* pStrip = FindStrip(job.pInputs[i], ulOffset);
            if (!pStrip)
                continue;

            Vector low[kLanes], high[kLanes];
#pragma GCC unroll 2
            for (uint32_t lane = 0; lane < kLanes; ++lane)
                TOps::Split(pStrip + lane * sizeof(Vector), low[lane], high[lane]);
#pragma GCC unroll 4
            for (uint32_t row = 0; row < kRows; ++row)
                AddProducts(sums[row], g_gfNibbleTables.byFactor[pFactors[row * ulCount + i]], low, high);
        }
#pragma GCC unroll 4
        for (uint32_t row = 0; row < kRows; ++row)
            StoreStrip(job.ppOutputs[ulRow + row] + ulOffset, job.ulSize - ulOffset, sums[row]);
    }

    // Null beyond the input's end.
    static const uint8_t* FindStrip(const GfKernelInput& input, uint32_t ulOffset)
    {
        if (ulOffset < input.ulWholeBytes) [[likely]]
            return input.pData + ulOffset;
        const uint32_t ulInTail = ulOffset - input.ulWholeBytes;
        return ulInTail < kGfBlockSize ? input.tail + ulInTail : nullptr;
    }

    [[gnu::always_inline]] static void AddProducts(Vector (&sum)[kLanes], const GfNibbleTables::Products& products,
                                                   const Vector (&low)[kLanes], const Vector (&high)[kLanes])
    {
#pragma GCC unroll 2
        for (uint32_t lane = 0; lane < kLanes; ++lane)
            sum[lane] ^= TOps::LookUp(products.low, low[lane]) ^ TOps::LookUp(products.high, high[lane]);
    }

    [[gnu::always_inline]] static void StoreStrip(uint8_t* pOut, uint32_t ulRoom, const Vector (&sum)[kLanes])
    {
        uint8_t partial[kStripSize];
        uint8_t* pTarget = ulRoom < kStripSize ? partial : pOut;
#pragma GCC unroll 2
        for (uint32_t lane = 0; lane < kLanes; ++lane)
            TOps::Store(pTarget + lane * sizeof(Vector), sum[lane]);
        if (ulRoom < kStripSize)
            memcpy(pOut, partial, ulRoom);
    }
};

} // namespace vantu
