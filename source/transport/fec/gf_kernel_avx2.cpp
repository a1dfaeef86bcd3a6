#include "transport/fec/gf_kernel_body.h"

#include <immintrin.h>

namespace vantu {
namespace {

struct Avx2Ops
{
    using Vector = __m256i;

    static Vector Load(const uint8_t* pBytes) { return _mm256_loadu_si256(reinterpret_cast<const Vector*>(pBytes)); }

    static void Split(const uint8_t* pBytes, Vector& low, Vector& high)
    {
        const Vector bytes = Load(pBytes);
        const Vector mask = _mm256_set1_epi8(kGfNibbleValues - 1);
        low = bytes & mask;
        high = _mm256_srli_epi64(bytes, 4) & mask;
    }

    // A factor's products with the sixteen values of a nibble, repeated over the vector for the byte shuffle.
    static Vector Broadcast(const uint8_t* pTable)
    {
        return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(pTable)));
    }

    static Vector LookUp(Vector products, Vector nibbles) { return _mm256_shuffle_epi8(products, nibbles); }

    static void Store(uint8_t* pOut, Vector bytes) { _mm256_storeu_si256(reinterpret_cast<Vector*>(pOut), bytes); }
};

} // namespace

void GfCombineAvx2(const GfKernelJob& job)
{
    CGfKernel<Avx2Ops>::Combine(job);
}

} // namespace vantu
