/*
 * Runs the shared leak tests against GDI and plain Direct3D 9.
 */
#include "render/leak_test.h"

namespace vantu {

INSTANTIATE_TEST_SUITE_P(, Leaks, testing::Values(BackEnd::kGdi, BackEnd::kDirect3D9), NameOfParam);

} // namespace vantu
