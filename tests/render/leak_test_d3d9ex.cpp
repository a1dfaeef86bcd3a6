/*
 * Runs the shared leak tests against Direct3D 9Ex alone.
 */
#include "render/leak_test.h"

namespace vantu {

INSTANTIATE_TEST_SUITE_P(, Leaks, testing::Values(BackEnd::kDirect3D9Ex), NameOfParam);

} // namespace vantu
