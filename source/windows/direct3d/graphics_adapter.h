// Which graphics adapters are refused or treated specially.
#pragma once

#include "render/common/operation_trace.h"

namespace vantu {

// False, traced as the owner's CheckAdapter, for the system's software adapter: GDI is faster than that.
[[nodiscard]] bool CheckAdapterDescription(const TraceOwner& owner, const char* szDescription);

// Whether any adapter is Intel HD or Iris graphics with a driver of version 21, which does better with Direct3D 11.
bool IsIntelHDGraphicsWith212016XX();

} // namespace vantu
