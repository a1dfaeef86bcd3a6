#pragma once

#include "core/os/fault_guard.h"
#include "core/trace.h"

namespace vantu {

// Traces the steps of one operation that fail. Each check returns whether its step went well, so that an operation can
// chain its steps with &&.
struct CallSite : TraceSite
{
    CallSite(const void* pOwner, const char* szClassName, const char* szOperationName)
        : TraceSite{pOwner, szClassName, szOperationName}
    {}

    [[nodiscard]] bool Check(bool bSucceeded, const char* szFailure) const
    {
        if (!bSucceeded)
            Error("%s", szFailure);
        return bSucceeded;
    }

    // For an HRESULT or a KvResult; szFailure has one "%x" for it.
    template <class Result>
    [[nodiscard]] bool CheckResult(Result result, const char* szFailure) const
    {
        const bool bSucceeded = static_cast<int32_t>(result) >= 0;
        if (!bSucceeded)
            Error(szFailure, static_cast<uint32_t>(result));
        return bSucceeded;
    }

    // For a call into a camera's own code, which may crash.
    template <class Call>
    [[nodiscard]] bool CheckGuarded(const char* szGuard, const char* szFailure, Call call) const
    {
        std::invoke_result_t<Call> result{};
        if (Guarded([&] { result = call(); }))
            return CheckResult(result, szFailure);
        Error("%s() occur an exception!", szGuard);
        return false;
    }
};

[[nodiscard]] constexpr KvResult ToResult(bool bSucceeded)
{
    return bSucceeded ? kOk : kFailed;
}

// Answers through an out pointer that the caller must give.
template <class Value>
[[nodiscard]] KvResult StoreResult(const TraceSite& site, const std::type_identity_t<Value>& value, Value* pOut)
{
    if (!site.Given(pOut, "the out pointer"))
        return kInvalidArgument;
    *pOut = value;
    return kOk;
}

// Answers through an out pointer that the caller may leave null.
template <class Value>
void StoreIfWanted(const std::type_identity_t<Value>& value, Value* pOut)
{
    if (pOut)
        *pOut = value;
}

} // namespace vantu
