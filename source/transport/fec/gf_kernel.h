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

// The outputs that a kernel sums at once, each input read once for all of them: as many as the vector registers hold
// beside that input (sixteen registers in 64-bit code, eight in 32-bit code).
constexpr uint32_t kGfMaxRows = sizeof(void*) == 8 ? 8 : 4;

// The inputs of one kernel call, which bounds the products that the caller lays out for it on its stack.
constexpr uint32_t kGfMaxInputs = 64;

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
    uint32_t ulInputCount;                     // at most kGfMaxInputs
    const GfNibbleTables::Products* pProducts; // input by input, those of its factor in each row
    uint8_t* const* ppOutputs;
    uint32_t ulRowCount; // at most kGfMaxRows
    uint32_t ulSize;     // of each output
    uint32_t ulInPlace;  // below this offset every input is read where it lies: the least of their whole bytes
    bool bAdd;           // adds to what the outputs hold instead of overwriting it
};

void GfCombineSsse3(const GfKernelJob& job);
void GfCombineAvx2(const GfKernelJob& job);

} // namespace vantu
