// A systematic Reed-Solomon erasure code: k source symbols give n - k parity symbols, and any k of the n give back the
// rest. Symbol i < k is source i; symbol k + j is parity j.
#pragma once

#include "transport/fec/gf_combine.h"

#include <optional>
#include <vector>

namespace vantu {

struct RsCode
{
    uint32_t k;
    uint32_t n;
    std::vector<uint8_t> parityRows; // the n - k rows of the encoding matrix below its identity
};

// Null unless 0 < k <= n <= 256. A code is built on first use and then shared by all threads until the engine unloads.
const RsCode* RsGetCode(uint32_t n, uint32_t k);

// From k sources writes n - k parity symbols, each as long as the longest source.
void RsEncode(const RsCode& code, std::span<const GfSymbol> sources, std::span<uint8_t* const> parity);

// The recipe for getting the missing sources from one choice of k symbols.
struct RsDecodeMatrix
{
    std::vector<uint8_t> rows; // one of k factors for each missing source, in the order of their positions
};

// The positions are those of the k symbols at hand. Nothing when one is repeated or not below n.
std::optional<RsDecodeMatrix> RsBuildDecodeMatrix(const RsCode& code, std::span<const uint32_t> positions);

// From those symbols, in the same order, writes the missing sources, each as long as the longest symbol.
void RsDecode(const RsDecodeMatrix& matrix, std::span<const GfSymbol> symbols, std::span<uint8_t* const> missing);

} // namespace vantu
