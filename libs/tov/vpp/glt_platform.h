#pragma once

#include "tov/common/reporting.h"

namespace vantu {

// The processing platform that background replacement is bound to. The work runs on the calling thread's CPU, so all
// that the platform holds is where failures go; it never changes, and any number of threads may use it.
class tovGltPlatform
{
public:
    explicit tovGltPlatform(const tovCallBacks* pCallBacks) : m_errors(pCallBacks) {}

    const codec::CErrorReporter& Errors() const { return m_errors; }

private:
    const codec::CErrorReporter m_errors;
};

} // namespace vantu
