#include "core/random.h"

#include <atomic>
#include <cstdlib>

namespace vantu {
namespace {

std::atomic<RandomSource> g_pSubstitute = nullptr;

} // namespace

int RandomNumber()
{
    const RandomSource pSource = g_pSubstitute;
    return pSource ? pSource() : std::rand();
}

void SubstituteRandom(RandomSource pSource)
{
    g_pSubstitute = pSource;
}

} // namespace vantu
