// The inner loop of the erasure code: a matrix times a column of byte strings.
#pragma once

#include <cstdint>
#include <span>

namespace vantu {

using GfSymbol = std::span<const uint8_t>;

// From slowest to fastest. All give the same bytes; a processor that runs one runs those before it.
enum class GfKernel
{
    kPlain,
    kSsse3,
    kAvx2,
};

GfKernel GetBestGfKernel();

uint32_t GetLongestSize(std::span<const GfSymbol> symbols);

// Sets each output to the sum of the inputs (at most 256), each times its factor in that output's row. The outputs get
// as many bytes as the longest input has; shorter inputs count as filled up with zeros.
void GfCombine(std::span<const uint8_t> factors, std::span<const GfSymbol> inputs, std::span<uint8_t* const> outputs,
               GfKernel kernel = GetBestGfKernel());

} // namespace vantu
