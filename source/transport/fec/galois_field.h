// Arithmetic in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1. The tables are built by the compiler.
#pragma once

#include <cstdint>
#include <span>

namespace vantu {

constexpr uint32_t kGfSize = 256;

// x to this power.
uint8_t GfPower(uint32_t ulExponent);

uint8_t GfMultiply(uint8_t a, uint8_t b);

// dst += c * src, element by element.
void RsAddMul(std::span<uint8_t> dst, std::span<const uint8_t> src, uint8_t c);

// Inverts a k x k matrix, stored row by row, in place. False, and the matrix spoilt, when it is singular.
[[nodiscard]] bool RsInvertMatrix(std::span<uint8_t> matrix, uint32_t k);

} // namespace vantu
