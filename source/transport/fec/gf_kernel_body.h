// The one body of the vector kernels. TOps, which must be local to its file, supplies the instructions.
#pragma once

#include "transport/fec/gf_kernel.h"

#include <string.h>

namespace vantu {

// Sums all outputs of a job at once, one strip after another, in registers: each input byte is loaded and split into
// its halves once for all of them, and each output byte is written once.
template <class TOps>
class CGfKernel
{
public:
    static void Combine(const GfKernelJob& job) { CombineRows<kGfMaxRows>(job); }

private:
    using Vector = typename TOps::Vector;
    using Products = GfNibbleTables::Products;

    // Few rows leave the registers for a strip of two vectors, which share each row's products.
    template <uint32_t kRows>
    static constexpr uint32_t kLanes = kRows <= kGfMaxRows / 2 && sizeof(void*) == 8 ? 2 : 1;

    template <uint32_t kRows>
    static constexpr uint32_t kStripSize = kLanes<kRows> * sizeof(Vector);

    template <uint32_t kRows>
    static void CombineRows(const GfKernelJob& job)
    {
        if constexpr (kRows > 1) {
            if (job.ulRowCount < kRows)
                return CombineRows<kRows - 1>(job);
        }
        static_assert(kGfBlockSize % kStripSize<kRows> == 0);
        uint32_t ulOffset = 0;
        for (; ulOffset + kStripSize<kRows> <= job.ulInPlace; ulOffset += kStripSize<kRows>)
            CombineStrip<kRows, true>(job, ulOffset);
        for (; ulOffset < job.ulSize; ulOffset += kStripSize<kRows>)
            CombineStrip<kRows, false>(job, ulOffset);
    }

    template <uint32_t kRows, bool kInPlace>
    static void CombineStrip(const GfKernelJob& job, uint32_t ulOffset)
    {
        constexpr uint32_t kStripLanes = kLanes<kRows>;
        Vector sums[kRows][kStripLanes] = {};
        const Products* pProducts = job.pProducts;
        for (uint32_t i = 0; i < job.ulInputCount; ++i, pProducts += kRows) {
            const uint8_t* pStrip = kInPlace ? job.pInputs[i].pData + ulOffset : FindStrip(job.pInputs[i], ulOffset);
            if (!kInPlace && !pStrip)
                continue;

            Vector low[kStripLanes], high[kStripLanes];
#pragma GCC unroll 2
            for (uint32_t lane = 0; lane < kStripLanes; ++lane)
                TOps::Split(pStrip + lane * sizeof(Vector), low[lane], high[lane]);
#pragma GCC unroll 8
            for (uint32_t row = 0; row < kRows; ++row)
                AddProducts(sums[row], pProducts[row], low, high);
        }

        if (kInPlace || job.ulSize - ulOffset >= kStripSize<kRows>) {
#pragma GCC unroll 8
            for (uint32_t row = 0; row < kRows; ++row)
                StoreStrip(job, job.ppOutputs[row] + ulOffset, sums[row]);
        } else {
            StoreEnds(job, ulOffset, sums);
        }
    }

    // Null beyond the input's end.
    static const uint8_t* FindStrip(const GfKernelInput& input, uint32_t ulOffset)
    {
        if (ulOffset < input.ulWholeBytes)
            return input.pData + ulOffset;
        const uint32_t ulInTail = ulOffset - input.ulWholeBytes;
        return ulInTail < kGfBlockSize ? input.tail + ulInTail : nullptr;
    }

    template <uint32_t kStripLanes>
    [[gnu::always_inline]] static void AddProducts(Vector (&sum)[kStripLanes], const Products& products,
                                                   const Vector (&low)[kStripLanes], const Vector (&high)[kStripLanes])
    {
        const Vector lowProducts = TOps::Broadcast(products.low);
        const Vector highProducts = TOps::Broadcast(products.high);
#pragma GCC unroll 2
        for (uint32_t lane = 0; lane < kStripLanes; ++lane)
            sum[lane] ^= TOps::LookUp(lowProducts, low[lane]) ^ TOps::LookUp(highProducts, high[lane]);
    }

    template <uint32_t kStripLanes>
    [[gnu::always_inline]] static void StoreStrip(const GfKernelJob& job, uint8_t* pOut, Vector (&sum)[kStripLanes])
    {
#pragma GCC unroll 2
        for (uint32_t lane = 0; lane < kStripLanes; ++lane) {
            uint8_t* pLane = pOut + lane * sizeof(Vector);
            TOps::Store(pLane, job.bAdd ? sum[lane] ^ TOps::Load(pLane) : sum[lane]);
        }
    }

    // The last strips of outputs that end within them. All sums leave their registers before the first call.
    template <uint32_t kRows, uint32_t kStripLanes>
    static void StoreEnds(const GfKernelJob& job, uint32_t ulOffset, const Vector (&sums)[kRows][kStripLanes])
    {
        uint8_t ends[kRows][kStripLanes * sizeof(Vector)];
        for (uint32_t row = 0; row < kRows; ++row) {
            for (uint32_t lane = 0; lane < kStripLanes; ++lane)
                TOps::Store(ends[row] + lane * sizeof(Vector), sums[row][lane]);
        }
        const uint32_t ulRoom = job.ulSize - ulOffset;
        for (uint32_t row = 0; row < kRows; ++row) {
            uint8_t* pOut = job.ppOutputs[row] + ulOffset;
            if (!job.bAdd) {
                memcpy(pOut, ends[row], ulRoom);
                continue;
            }
            for (uint32_t i = 0; i < ulRoom; ++i)
                pOut[i] ^= ends[row][i];
        }
    }
};

} // namespace vantu
