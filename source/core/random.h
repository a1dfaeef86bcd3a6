// Where every sequence number, FEC counter and RTP time offset starts: the C library's generator, which the first
// GContent::Init seeds. On Windows it gives 15 bits.
#pragma once

namespace vantu {

int RandomNumber();

// What tests put behind RandomNumber, so that counters start where they choose. Null goes back to the C library.
using RandomSource = int (*)();
void SubstituteRandom(RandomSource pSource);

} // namespace vantu
