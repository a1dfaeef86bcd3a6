#include "transport/fec/galois_field.h"

#include "transport/fec/gf_kernel.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vantu {
namespace {

constexpr uint32_t kPolynomial = 0x11D;
constexpr uint32_t kGroupOrder = kGfSize - 1;

// Two periods, so that the sum of two logarithms needs no reduction.
constexpr auto gf_exp = [] {
    std::array<uint8_t, 2 * kGroupOrder> table{};
    uint32_t ulPower = 1;
    for (uint8_t& entry : table) {
        entry = static_cast<uint8_t>(ulPower);
        ulPower <<= 1;
        if (ulPower >= kGfSize)
            ulPower ^= kPolynomial;
    }
    return table;
}();

constexpr auto gf_log = [] {
    std::array<uint8_t, kGfSize> table{};
    for (uint32_t i = 0; i < kGroupOrder; ++i)
        table[gf_exp[i]] = static_cast<uint8_t>(i);
    return table;
}();

struct ProductTable
{
    uint8_t rows[kGfSize][kGfSize];
};

constexpr auto gf_mul_table = [] {
    ProductTable table{};
    const uint8_t* pLog = gf_log.data(); // through pointers, to stay within the compilers' limits on evaluation
    for (uint32_t a = 1; a < kGfSize; ++a) {
        const uint8_t* pTimesA = gf_exp.data() + pLog[a];
        for (uint32_t b = 1; b < kGfSize; ++b)
            table.rows[a][b] = pTimesA[pLog[b]];
    }
    return table;
}();

uint8_t Inverse(uint8_t a)
{
    return gf_exp[kGroupOrder - gf_log[a]];
}

} // namespace

constinit const GfNibbleTables g_gfNibbleTables = [] {
    GfNibbleTables tables{};
    for (uint32_t c = 0; c < kGfSize; ++c) {
        for (uint32_t nibble = 0; nibble < kGfNibbleValues; ++nibble) {
            tables.byFactor[c].low[nibble] = gf_mul_table.rows[c][nibble];
            tables.byFactor[c].high[nibble] = gf_mul_table.rows[c][nibble * kGfNibbleValues];
        }
    }
    return tables;
}();

uint8_t GfPower(uint32_t ulExponent)
{
    return gf_exp[ulExponent % kGroupOrder];
}

uint8_t GfMultiply(uint8_t a, uint8_t b)
{
    return gf_mul_table.rows[a][b];
}

void RsAddMul(std::span<uint8_t> dst, std::span<const uint8_t> src, uint8_t c)
{
    if (c == 0)
        return;
    const uint8_t* pTimesC = gf_mul_table.rows[c];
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

        const uint8_t uScale = Inverse(row(column)[column]);
        for (uint8_t& element : row(column))
            element = GfMultiply(uScale, element);
        for (uint32_t r = 0; r < k; ++r) {
            if (r != column)
                RsAddMul(row(r), row(column), row(r)[column]);
        }
    }

    for (uint32_t r = 0; r < k; ++r)
        std::ranges::copy(row(r).last(k), matrix.begin() + r * k);
    return true;
}

} // namespace vantu
