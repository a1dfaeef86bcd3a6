#pragma once

#include "core/trace.h"

namespace vantu {

// Passes a call's result on, and traces it when it is a failure.
[[nodiscard]] inline KvResult Traced(const TraceSite& site, const char* szCall, KvResult result)
{
    if (Failed(result))
        site.Error("%s failed! sr = 0x%x.", szCall, result);
    return result;
}

// For an operation of several calls, joined by &&: the first failure is traced and becomes the operation's result.
class CSteps
{
public:
    explicit CSteps(const TraceSite& site) : m_site(site) {}

    bool operator()(const char* szCall, KvResult result)
    {
        m_result = Traced(m_site, szCall, result);
        return Succeeded(m_result);
    }

    [[nodiscard]] KvResult Result() const { return m_result; }

private:
    const TraceSite m_site;
    KvResult m_result = kOk;
};

} // namespace vantu
