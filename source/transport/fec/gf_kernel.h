// Between gf_combine.cpp and its vector kernels. Plain data only: the kernels are compiled for newer processors, and
// the linker could pick their copy of any inline function for everyone.
#pragma once

#include <stdint.h>

namespace vantu {

constexpr uint32_t kGfNibbleValues = 16;

// For each factor, its products with the low and with the high half of a byte: the operands of a byte shuffle.
struct GfNibbleTables
{
    struct alignas(32) Products
    {
        uint8_t low[kGfNibbleValues];
        uint8_t high[kGfNibbleValues];
    };

    Products byFactor[256];
};

extern const GfNibbleTables g_gfNibbleTables;

constexpr uint32_t kGfBlockSize = 64;

// An input cut into blocks, so that no kernel reads past its end.
struct GfKernelInput
{
    const uint8_t* pData;
    uint32_t ulWholeBytes;      // a multiple of the block size
    uint8_t tail[kGfBlockSize]; // the rest, filled up with zeros
};

struct GfKernelJob
{
    const GfKernelInput* pInputs;
    uint32_t ulInputCount;
    const uint8_t* pFactors; // one row of ulInputCount for each output
    uint8_t* const* ppOutputs;
    uint32_t ulOutputCount;
    uint32_t ulSize; // of each output
};

void GfCombineSsse3(const GfKernelJob& job);
void GfCombineAvx2(const GfKernelJob& job);

} // namespace vantu
