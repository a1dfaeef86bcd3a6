#include "core/huffman.h"

#include <algorithm>
#include <cstdlib>

// The input is tried as a peer's block, and as data that must come back from its own block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::span input(pData, nSize);
    vantu::huffman_decode_memory(input);

    if (std::ranges::adjacent_find(input, std::not_equal_to()) != input.end()) {
        const auto output = vantu::huffman_decode_memory(vantu::huffman_encode_memory(input).value());
        if (!output || !std::ranges::equal(*output, input))
            std::abort();
    }
    return 0;
}
