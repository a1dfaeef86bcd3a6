#pragma once

namespace vantu {

// The bytes of all busy blocks in all of the process's heaps: what is in use, whether or not its pages were touched.
double HeapBusyBytes();

} // namespace vantu
