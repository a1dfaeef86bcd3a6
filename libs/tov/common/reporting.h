// How tov.dll and pex.dll talk back to the engine: trace text and error events.
#pragma once

#include "tov/tov.h"

namespace vantu::codec {

// The body of every ...SpecialFeature entry point.
tovResult SetSpecialFeature(int32_t nFeature, void* pValue);

[[gnu::format(printf, 2, 3)]] void Trace(tovTraceLevel level, const char* szFormat, ...);

// Sends an object's failures to its owner's event callback, if it has one.
class CErrorReporter
{
public:
    CErrorReporter() = default;
    explicit CErrorReporter(const tovCallBacks* pCallBacks) : m_pEvent(pCallBacks ? pCallBacks->pEvent : nullptr) {}

    // Returns the result, so that a failure is reported and returned in one statement.
    tovResult Report(tovResult result, const char* szWhat) const;

private:
    tovIEventCallBack* m_pEvent = nullptr;
};

} // namespace vantu::codec
