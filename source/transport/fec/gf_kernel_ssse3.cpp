#include "transport/fec/gf_kernel_body.h"

#include <immintrin.h>

namespace vantu {
namespace {

struct Ssse3Ops
{
    using Vector = __m128i;

    static Vector Load(const uint8_t* pBytes) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(pBytes)); }

    static void Split(const uint8_t* pBytes, Vector& low, Vector& high)
    {
        const Vector bytes = Load(pBytes);
        const Vector mask = _mm_set1_epi8(kGfNibbleValues - 1);
        low = bytes & mask;
        high = _mm_srli_epi64(bytes, 4) & mask;
    }

    // A factor's products with the sixteen values of a nibble, repeated over the vector for the byte shuffle.
    static Vector Broadcast(const uint8_t* pTable) { return _mm_load_si128(reinterpret_cast<const Vector*>(pTable)); }

    static Vector LookUp(Vector products, Vector nibbles) { return _mm_shuffle_epi8(products, nibbles); }

    static void Store(uint8_t* pOut, Vector bytes) { _mm_storeu_si128(reinterpret_cast<Vector*>(pOut), bytes); }
};

} // namespace

void GfCombineSsse3(const GfKernelJob& job)
{
    CGfKernel<Ssse3Ops>::Combine(job);
}

} // namespace vantu
