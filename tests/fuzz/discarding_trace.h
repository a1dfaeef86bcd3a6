#pragma once

#include "core/trace.h"

namespace vantu {

// Has every trace formatted for as long as it lives, so that the sanitizers see the arguments being read.
class CDiscardingTrace final : public ITraceSink
{
public:
    CDiscardingTrace() { SetTraceSink(UINT32_MAX, UINT32_MAX, this); }
    ~CDiscardingTrace() { SetTraceSink(0, 0, nullptr); }

    void OnTrace(TraceModule, TraceLevel, const char*, uint32_t) override {}
};

} // namespace vantu
