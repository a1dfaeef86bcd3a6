#include "transport/fec/gf_combine.h"

#include "transport/fec/galois_field.h"
#include "transport/fec/gf_kernel.h"

#include <algorithm>

namespace vantu {
namespace {

void CombinePlain(std::span<const uint8_t> factors, std::span<const GfSymbol> inputs, std::span<uint8_t* const> outputs)
{
    const uint32_t ulSize = GetLongestSize(inputs);
    auto factor = factors.begin();
    for (uint8_t* pOutput : outputs) {
        std::fill_n(pOutput, ulSize, 0);
        for (const GfSymbol input : inputs)
            RsAddMul({pOutput, ulSize}, input, *factor++);
    }
}

void CutIntoBlocks(GfSymbol input, GfKernelInput& blocks)
{
    const GfSymbol tail = input.last(input.size() % kGfBlockSize);
    blocks = {input.data(), static_cast<uint32_t>(input.size() - tail.size()), {}};
    std::ranges::copy(tail, blocks.tail);
}

// A block of the matrix: the rows of one kernel call, and in them the columns of its inputs.
struct GfBlock
{
    uint32_t ulRow;
    uint32_t ulRows;
    uint32_t ulColumn;
    uint32_t ulColumns;
};

// Column by column, the products of each factor in the block's rows, so that the kernel finds those of one input
// side by side.
void LayOutProducts(std::span<const uint8_t> factors, uint32_t ulRowLength, const GfBlock& block,
                    GfNibbleTables::Products* pProducts)
{
    for (uint32_t column = block.ulColumn; column < block.ulColumn + block.ulColumns; ++column) {
        for (uint32_t row = block.ulRow; row < block.ulRow + block.ulRows; ++row)
            *pProducts++ = g_gfNibbleTables.byFactor[factors[row * ulRowLength + column]];
    }
}

void RunKernel(GfKernel kernel, const GfKernelJob& job)
{
    if (kernel == GfKernel::kAvx2)
        GfCombineAvx2(job);
    else
        GfCombineSsse3(job);
}

} // namespace

GfKernel GetBestGfKernel()
{
    // The test for AVX2 includes the operating system's support, which Windows XP lacks.
    if (__builtin_cpu_supports("avx2"))
        return GfKernel::kAvx2;
    return __builtin_cpu_supports("ssse3") ? GfKernel::kSsse3 : GfKernel::kPlain;
}

uint32_t GetLongestSize(std::span<const GfSymbol> symbols)
{
    size_t longest = 0;
    for (const GfSymbol symbol : symbols)
        longest = std::max(longest, symbol.size());
    return static_cast<uint32_t>(longest);
}

// The kernels take a few rows and at most kGfMaxInputs columns at a time; each further block of columns adds to the
// outputs that the first wrote.
void GfCombine(std::span<const uint8_t> factors, std::span<const GfSymbol> inputs, std::span<uint8_t* const> outputs,
               GfKernel kernel)
{
    if (kernel == GfKernel::kPlain)
        return CombinePlain(factors, inputs, outputs);

    GfKernelInput blocks[kGfSize];
    uint32_t ulInPlace = UINT32_MAX;
    for (size_t i = 0; i < inputs.size(); ++i) {
        CutIntoBlocks(inputs[i], blocks[i]);
        ulInPlace = std::min(ulInPlace, blocks[i].ulWholeBytes);
    }

    const auto ulInputs = static_cast<uint32_t>(inputs.size());
    const auto ulOutputs = static_cast<uint32_t>(outputs.size());
    GfNibbleTables::Products products[kGfMaxInputs * kGfMaxRows];
    for (GfBlock block{}; block.ulRow < ulOutputs; block.ulRow += kGfMaxRows) {
        block.ulRows = std::min(ulOutputs - block.ulRow, kGfMaxRows);
        for (block.ulColumn = 0; block.ulColumn < ulInputs; block.ulColumn += kGfMaxInputs) {
            block.ulColumns = std::min(ulInputs - block.ulColumn, kGfMaxInputs);
            LayOutProducts(factors, ulInputs, block, products);
            RunKernel(kernel, {.pInputs = blocks + block.ulColumn,
                               .ulInputCount = block.ulColumns,
                               .pProducts = products,
                               .ppOutputs = outputs.data() + block.ulRow,
                               .ulRowCount = block.ulRows,
                               .ulSize = GetLongestSize(inputs),
                               .ulInPlace = ulInPlace,
                               .bAdd = block.ulColumn > 0});
        }
    }
}

} // namespace vantu
