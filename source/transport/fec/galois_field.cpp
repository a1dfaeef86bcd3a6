/*
 * Builds the field's tables at compile time and multiplies by looking products up. Powers of x
 * fill the exponent and logarithm tables, these give the inverses and the full product table, and
 * that in turn fills the nibble tables for the vector kernels. Addition is XOR, so adding a value
 * twice cancels it.
 */
#include "transport/fec/galois_field.h"

#include "transport/fec/gf_kernel.h"

#include <algorithm>
#include <vector>

namespace vantu {
namespace {

constexpr uint32_t kPolynomial = 0x11D;
constexpr uint32_t kGroupOrder = kGfSize - 1;

struct Field
{
    uint8_t gf_exp[2 * kGroupOrder]; // two periods, so that the sum of two logarithms needs no reduction
    // Zero has no logarithm; its entry stays 0 and must not be used.
    uint8_t gf_log[kGfSize];
    uint8_t inverse[kGfSize];
    uint8_t gf_mul_table[kGfSize][kGfSize];
};

constexpr void RsGenerateGf(Field& field)
{
    uint32_t ulPower = 1;
    for (uint32_t i = 0; i < kGroupOrder; ++i) {
        field.gf_exp[i] = field.gf_exp[i + kGroupOrder] = static_cast<uint8_t>(ulPower);
        field.gf_log[ulPower] = static_cast<uint8_t>(i);
        ulPower <<= 1;
        // A shift into bit 8 is reduced by the polynomial: 0x80 becomes 0x100, then 0x1D.
        if (ulPower >= kGfSize)
            ulPower ^= kPolynomial;
    }
    // An element and its inverse have logarithms that sum to 255, a full period. For 2 the
    // logarithm is 1, and gf_exp[254] is 0x8E.
    for (uint32_t a = 1; a < kGfSize; ++a)
        field.inverse[a] = field.gf_exp[kGroupOrder - field.gf_log[a]];
}

constexpr void RsInitMulTable(Field& field)
{
    // Row and column 0 keep the zeros of the initial Field.
    for (uint32_t a = 1; a < kGfSize; ++a) {
        for (uint32_t b = 1; b < kGfSize; ++b)
            field.gf_mul_table[a][b] = field.gf_exp[field.gf_log[a] + field.gf_log[b]];
    }
}

constexpr Field kField = [] {
    Field field{};
    RsGenerateGf(field);
    RsInitMulTable(field);
    return field;
}();

} // namespace

constinit const GfNibbleTables g_gfNibbleTables = [] {
    GfNibbleTables tables{};
    for (uint32_t c = 0; c < kGfSize; ++c) {
        for (uint32_t nibble = 0; nibble < kGfNibbleValues; ++nibble) {
            tables.byFactor[c].low[nibble] = kField.gf_mul_table[c][nibble];
            // A byte's product is the XOR of its halves' products: for 0xA7, low[7] ^ high[10].
            tables.byFactor[c].high[nibble] = kField.gf_mul_table[c][nibble * kGfNibbleValues];
        }
    }
    return tables;
}();

uint8_t GfPower(uint32_t ulExponent)
{
    return kField.gf_exp[ulExponent % kGroupOrder];
}

uint8_t GfMultiply(uint8_t a, uint8_t b)
{
    return kField.gf_mul_table[a][b];
}

void RsAddMul(std::span<uint8_t> dst, std::span<const uint8_t> src, uint8_t c)
{
    if (c == 0)
        return;
    const uint8_t* pTimesC = kField.gf_mul_table[c];
    // dst must be at least as long as src; bytes beyond src stay as they are, as if src went on
    // with zeros.
    for (size_t i = 0; i < src.size(); ++i)
        dst[i] ^= pTimesC[src[i]];
}

// Gauss-Jordan elimination, with every step repeated on what starts as the identity.
bool RsInvertMatrix(std::span<uint8_t> matrix, uint32_t k)
{
    const uint32_t ulWidth = 2 * k;
    std::vector<uint8_t> augmented(k * ulWidth);
    const auto row = [&](uint32_t r) { return std::span(augmented).subspan(r * ulWidth, ulWidth); };
    for (uint32_t r = 0; r < k; ++r) {
        std::ranges::copy(matrix.subspan(r * k, k), row(r).begin());
        row(r)[k + r] = 1;
    }

    for (uint32_t column = 0; column < k; ++column) {
        uint32_t ulPivot = column;
        while (ulPivot < k && row(ulPivot)[column] == 0)
            ++ulPivot;
        if (ulPivot == k)
            return false;
        if (ulPivot != column)
            std::ranges::swap_ranges(row(ulPivot), row(column));

        // Copied before the loop, which overwrites the pivot. Scaling makes the pivot 1.
        const uint8_t uScale = kField.inverse[row(column)[column]];
        for (uint8_t& element : row(column))
            element = GfMultiply(uScale, element);
        // With a pivot of 1, adding the pivot row times a row's own element in this column turns
        // that element to 0.
        for (uint32_t r = 0; r < k; ++r) {
            if (r != column)
                RsAddMul(row(r), row(column), row(r)[column]);
        }
    }

    // The left half is now the identity, and the right half holds the inverse.
    for (uint32_t r = 0; r < k; ++r)
        std::ranges::copy(row(r).last(k), matrix.begin() + r * k);
    return true;
}

} // namespace vantu
