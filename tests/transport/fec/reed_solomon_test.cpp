/*
 * Checks the erasure code over the 256-element field in three ways: parity against a polynomial
 * evaluated with separate arithmetic, the fast kernels against the plain one, and decoding against
 * the original sources. Symbols owns the byte buffers and offers them both as input views and as
 * output pointers, so the parity written through one can be read through the other. RsGetCode
 * supplies the code that RsEncode and RsBuildDecodeMatrix work from, and the matrix then drives
 * RsDecode.
 */
#include "transport/fec/reed_solomon.h"

#include "transport/packets.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

namespace vantu {
namespace {

// Field arithmetic from its definition, sharing nothing with the engine's tables.
uint8_t Times(uint8_t a, uint8_t b)
{
    uint32_t ulProduct = 0;
    // Goes through b from its top bit, doubling the product and adding a where the bit is set. A
    // doubling that leaves eight bits is reduced by 0x11D, which brings it back below 256:
    // Times(0x80, 2) reaches 0x80, then 0x100 ^ 0x11D = 0x1D.
    for (int bit = 7; bit >= 0; --bit)
        ulProduct = (ulProduct << 1) ^ (ulProduct & 0x80 ? 0x11D : 0) ^ (b >> bit & 1 ? a : 0);
    return static_cast<uint8_t>(ulProduct);
}

// Both lists point into the buffers of bytes. Moving keeps them valid, but a copy would still
// point at the original's buffers, and resizing a symbol could leave them dangling.
struct Symbols
{
    explicit Symbols(std::vector<ByteVector> contents) : bytes(std::move(contents))
    {
        for (ByteVector& symbol : bytes) {
            in.push_back(symbol);
            out.push_back(symbol.data());
        }
    }
    // The filler 0xEE makes a byte that was not written, or was written by mistake, show up in a
    // comparison.
    Symbols(size_t count, size_t size) : Symbols(std::vector(count, ByteVector(size, 0xEE))) {}

    std::vector<ByteVector> bytes;
    std::vector<GfSymbol> in;
    std::vector<uint8_t*> out;
};

// Peers must compute the same parity: all n symbols lie on one polynomial of degree k - 1, at 0, 1, x, x^2, ...
TEST(ReedSolomon, ParityContinuesThePolynomialThroughTheSources)
{
    std::mt19937 random;
    // 256 symbols use up every point of the field: zero and the 255 powers of 2.
    for (const auto& [k, n] : {std::pair(1u, 4u), {2u, 5u}, {32u, 40u}, {64u, 128u}, {3u, 256u}}) {
        const ByteVector coefficients = RandomBytes(k, random);
        std::vector<ByteVector> values;
        // Zero has no successor by doubling, so it is followed by 1 explicitly; from there each
        // point is twice the last.
        for (uint8_t uPoint = 0; values.size() < n; uPoint = uPoint ? Times(uPoint, 2) : 1) {
            uint8_t uValue = 0;
            // Horner's rule, highest coefficient first. With k = 1 the polynomial is constant,
            // which is why the parity of a single source equals that source.
            for (const uint8_t uCoefficient : coefficients)
                uValue = Times(uValue, uPoint) ^ uCoefficient;
            values.push_back({uValue});
        }

        // The first k values serve as the sources themselves, so the rest must come out as parity
        // without any conversion.
        const Symbols sources(std::vector(values.begin(), values.begin() + k));
        Symbols parity(n - k, 1);
        RsEncode(*RsGetCode(n, k), sources.in, parity.out);
        EXPECT_EQ(parity.bytes, std::vector(values.begin() + k, values.end())) << k << " of " << n;
    }
}

TEST(ReedSolomon, EveryKernelGivesTheSameBytes)
{
    std::mt19937 random;
    // The lengths lie on and around 16, 32 and 64 bytes, so both whole blocks and leftovers are
    // covered.
    for (const size_t longest : {0, 1, 2, 15, 16, 33, 63, 64, 65, 128, 1200}) {
        const Symbols inputs(
            {RandomBytes(longest / 3, random), RandomBytes(longest, random), {}, RandomBytes(longest / 2, random)});
        for (size_t rows = 1; rows <= 9; ++rows) {
            const ByteVector factors = RandomBytes(rows * inputs.in.size(), random);
            Symbols plain(rows, longest + 1); // the last byte must stay as it is
            GfCombine(factors, inputs.in, plain.out, GfKernel::kPlain);
            for (const GfKernel kernel : {GfKernel::kSsse3, GfKernel::kAvx2}) {
                Symbols fast(rows, longest + 1);
                // Kernels are ordered by capability, so on a processor lacking one the best
                // available takes its place and the test still runs.
                GfCombine(factors, inputs.in, fast.out, std::min(kernel, GetBestGfKernel()));
                ASSERT_EQ(fast.bytes, plain.bytes) << longest << " bytes, " << rows << " rows";
            }
        }
    }
}

// Symbols as packets hold them: anywhere in a buffer, of lengths that differ, and more than a kernel takes at once.
TEST(ReedSolomon, EveryKernelGivesTheSameBytesFromAndToAnyAddress)
{
    struct Case
    {
        size_t inputs, longest, rows, inputShift, outputShift;
    };
    constexpr size_t kGuard = 2; // bytes after an output, which must stay as they are, as must those before it
    std::mt19937 random;
    for (const Case& test : {Case{1, 1, 1, 1, 3},
                             {3, 31, 8, 5, 7},
                             {5, 97, 9, 1, 1},
                             {32, 1200, 8, 1, 31},
                             {70, 65, 5, 3, 2},
                             {130, 200, 12, 7, 9},
                             {256, 33, 3, 15, 17}}) {
        std::vector<ByteVector> buffers;
        std::vector<GfSymbol> inputs;
        for (size_t i = 0; i < test.inputs; ++i) {
            // Lengths repeat in fours; for a longest of 97 they are 97, 48, 0 and 96.
            const size_t size = std::array{test.longest, test.longest / 2, size_t{0}, test.longest - 1}[i % 4];
            buffers.push_back(RandomBytes(test.inputShift + size, random));
            // The view stays valid while buffers grows, because reallocation moves the inner
            // vectors and their storage stays where it is.
            inputs.push_back(GfSymbol(buffers.back()).subspan(test.inputShift));
        }
        const ByteVector factors = RandomBytes(test.rows * test.inputs, random);
        const auto combine = [&](GfKernel kernel) {
            Symbols outputs(test.rows, test.outputShift + test.longest + kGuard);
            // The pointers move but the whole buffers are returned, so the comparison includes the
            // bytes before and after each output.
            for (uint8_t*& pOutput : outputs.out)
                pOutput += test.outputShift;
            GfCombine(factors, inputs, outputs.out, kernel);
            return outputs.bytes;
        };
        const std::vector<ByteVector> plain = combine(GfKernel::kPlain);
        for (const GfKernel kernel : {GfKernel::kSsse3, GfKernel::kAvx2}) {
            EXPECT_EQ(combine(std::min(kernel, GetBestGfKernel())), plain)
                << test.inputs << " inputs of up to " << test.longest << " bytes, " << test.rows << " rows";
        }
    }
}

TEST(ReedSolomon, AnyChoiceOfSymbolsGivesBackTheSources)
{
    constexpr uint32_t k = 4, n = 8, kSize = 70;
    std::mt19937 random;
    Symbols all(n, kSize);
    for (uint32_t i = 0; i < k; ++i)
        std::ranges::copy(RandomBytes(kSize, random), all.out[i]);
    const RsCode& code = *RsGetCode(n, k);
    // Sources and parity share one Symbols but are separate buffers, so encoding does not
    // overwrite its input.
    RsEncode(code, std::span(all.in).first(k), std::span(all.out).subspan(k));

    // Each bit of the choice says whether that symbol arrived, which covers all 256 subsets of the
    // eight.
    for (uint32_t ulChoice = 0; ulChoice < 1 << n; ++ulChoice) {
        std::vector<uint32_t> positions;
        std::vector<GfSymbol> atHand;
        std::vector<ByteVector> lost;
        for (uint32_t i = 0; i < n; ++i) {
            if (ulChoice >> i & 1) {
                positions.push_back(i);
                atHand.push_back(all.in[i]);
            } else if (i < k) {
                // Lost sources are listed in rising position, the order in which RsDecode writes
                // them. Missing parity is not rebuilt.
                lost.push_back(all.bytes[i]);
            }
        }
        const std::optional<RsDecodeMatrix> matrix = RsBuildDecodeMatrix(code, positions);
        // Exactly k positions are required: more than four are refused just like fewer. That
        // leaves 70 choices to decode, one of which has nothing missing.
        ASSERT_EQ(matrix.has_value(), positions.size() == k);
        if (matrix) {
            Symbols rebuilt(lost.size(), kSize);
            RsDecode(*matrix, atHand, rebuilt.out);
            EXPECT_EQ(rebuilt.bytes, lost);
        }
    }
}

TEST(ReedSolomon, RefusesImpossibleCodesAndChoices)
{
    // The field has 256 points, so there is no place for a 257th symbol.
    EXPECT_FALSE(RsGetCode(257, 257));
    EXPECT_FALSE(RsGetCode(3, 4));
    EXPECT_FALSE(RsGetCode(3, 0));
    // A repeated position adds no information, so two entries stand for one symbol. In the next
    // check, position 4 is one past the last of four symbols.
    EXPECT_FALSE(RsBuildDecodeMatrix(*RsGetCode(4, 2), std::vector<uint32_t>{3, 3}));
    EXPECT_FALSE(RsBuildDecodeMatrix(*RsGetCode(4, 2), std::vector<uint32_t>{0, 4}));
}

} // namespace
} // namespace vantu
