// The Huffman code that cursor shapes travel in. docs/wire-formats.md describes a block.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantu {

// Fails only for an empty input.
std::optional<std::vector<uint8_t>> huffman_encode_memory(std::span<const uint8_t> input);

// Fails for a table that cannot be read and for a code that it lacks. A block of one distinct symbol has no packed part
// and is refused, as peers refuse it; one whose packed part ends early gives fewer bytes than it declares.
std::optional<std::vector<uint8_t>> huffman_decode_memory(std::span<const uint8_t> block);

} // namespace vantu
