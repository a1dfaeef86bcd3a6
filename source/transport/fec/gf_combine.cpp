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

void GfCombine(std::span<const uint8_t> factors, std::span<const GfSymbol> inputs, std::span<uint8_t* const> outputs,
               GfKernel kernel)
{
    if (kernel == GfKernel::kPlain)
        return CombinePlain(factors, inputs, outputs);

    GfKernelInput blocks[kGfSize];
    for (size_t i = 0; i < inputs.size(); ++i)
        CutIntoBlocks(inputs[i], blocks[i]);

    const GfKernelJob job{.pInputs = blocks,
                          .ulInputCount = static_cast<uint32_t>(inputs.size()),
                          .pFactors = factors.data(),
                          .ppOutputs = outputs.data(),
                          .ulOutputCount = static_cast<uint32_t>(outputs.size()),
                          .ulSize = GetLongestSize(inputs)};
    if (kernel == GfKernel::kAvx2)
        GfCombineAvx2(job);
    else
        GfCombineSsse3(job);
}

} // namespace vantu
