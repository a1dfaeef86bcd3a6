/*
 * Works out the coefficient matrices of an erasure code and leaves the arithmetic on whole symbols
 * to GfCombine. RsGetCode builds a code once for each pair of k and n and keeps it, so encoding
 * and decoding share the same parity rows. Decoding takes two steps: RsBuildDecodeMatrix turns the
 * positions at hand into factors, and RsDecode applies them to the symbols, which must come in the
 * order of those positions.
 */
#include "transport/fec/reed_solomon.h"

#include "core/os/lock.h"
#include "transport/fec/galois_field.h"

#include <algorithm>
#include <map>

namespace vantu {
namespace {

// Row r evaluates a polynomial of k coefficients at the r-th of the points 0, 1, x, x^2, ...
std::vector<uint8_t> BuildVandermonde(uint32_t n, uint32_t k)
{
    std::vector<uint8_t> matrix(n * k);
    // At point 0 only the constant term survives, so this row is a 1 followed by the zeros already
    // there.
    matrix[0] = 1;
    for (uint32_t row = 1; row < n; ++row) {
        for (uint32_t column = 0; column < k; ++column)
            matrix[row * k + column] = GfPower((row - 1) * column);
    }
    return matrix;
}

// Rows of k elements times a k x k matrix.
std::vector<uint8_t> RsMatMul(std::span<const uint8_t> rows, std::span<const uint8_t> square, uint32_t k)
{
    // Must start as zeros, since each product row is a sum of scaled rows of the square: (a, b)
    // gives a * row 0 + b * row 1.
    std::vector<uint8_t> product(rows.size());
    for (size_t start = 0; start < rows.size(); start += k) {
        for (uint32_t i = 0; i < k; ++i)
            RsAddMul(std::span(product).subspan(start, k), square.subspan(i * k, k), rows[start + i]);
    }
    return product;
}

// Dividing by the top square turns it into the identity, and leaves any k rows independent.
RsCode RsNewCode(uint32_t n, uint32_t k)
{
    std::vector<uint8_t> vandermonde = BuildVandermonde(n, k);
    const std::span top = std::span(vandermonde).first(k * k);
    (void)RsInvertMatrix(top, k); // cannot fail: the points differ
    // With n equal to k nothing lies below the square, and the code has no parity rows.
    return {k, n, RsMatMul(std::span(vandermonde).subspan(k * k), top, k)};
}

CCriticalSection g_csCodes;
std::map<std::pair<uint32_t, uint32_t>, RsCode> g_mapCodes VANTU_GUARDED_BY(g_csCodes);

} // namespace

const RsCode* RsGetCode(uint32_t n, uint32_t k)
{
    if (k == 0 || k > n || n > kGfSize)
        return nullptr;

    // Held while building too, so that two threads cannot build the same code. The pointer stays
    // good after unlocking, because map nodes do not move and nothing is erased.
    const CAutoLock lock(g_csCodes);
    auto it = g_mapCodes.find({k, n});
    if (it == g_mapCodes.end())
        it = g_mapCodes.emplace(std::pair(k, n), RsNewCode(n, k)).first;
    return &it->second;
}

void RsEncode(const RsCode& code, std::span<const GfSymbol> sources, std::span<uint8_t* const> parity)
{
    GfCombine(code.parityRows, sources, parity);
}

std::optional<RsDecodeMatrix> RsBuildDecodeMatrix(const RsCode& code, std::span<const uint32_t> positions)
{
    const uint32_t k = code.k;
    if (positions.size() != k)
        return std::nullopt;

    // Each row tells how a symbol at hand was made from the sources, so the inverse tells how to
    // make the sources from the symbols. With k = 2 and positions 0 and 2, the rows are (1, 0) and
    // parity row (p, q); inverted, the second row is (p/q, 1/q), the recipe for source 1.
    std::vector<uint8_t> matrix(k * k);
    for (uint32_t row = 0; row < k; ++row) {
        const uint32_t ulPosition = positions[row];
        if (ulPosition >= code.n)
            return std::nullopt;
        if (ulPosition < k)
            matrix[row * k + ulPosition] = 1;
        else
            std::copy_n(&code.parityRows[(ulPosition - k) * k], k, &matrix[row * k]);
    }
    // A repeated position gives two equal rows, which have no inverse.
    if (!RsInvertMatrix(matrix, k))
        return std::nullopt;

    RsDecodeMatrix decode;
    for (uint32_t ulSource = 0; ulSource < k; ++ulSource) {
        const auto row = matrix.begin() + ulSource * k;
        // Sources that arrived need no row. With all of them at hand the result is empty, yet
        // still a success.
        if (std::ranges::find(positions, ulSource) == positions.end())
            decode.rows.insert(decode.rows.end(), row, row + k);
    }
    return decode;
}

void RsDecode(const RsDecodeMatrix& matrix, std::span<const GfSymbol> symbols, std::span<uint8_t* const> missing)
{
    GfCombine(matrix.rows, symbols, missing);
}

} // namespace vantu
