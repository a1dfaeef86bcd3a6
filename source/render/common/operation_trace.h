#pragma once

#include "core/os/fault_guard.h"
#include "core/trace.h"

#include <cstdarg>
#include <string>

namespace vantu {

class COperationTrace;

// On whose behalf shared rendering code traces: owner("Reset").Info(", end") gives "Class::Reset(), end this=0x...".
struct TraceOwner
{
    const void* pObject;
    const char* szClass;
    bool bQualifiesCalls = false; // Failed platform calls are traced as "Vantu::Class::...".

    COperationTrace operator()(const char* szOperation) const;
    // The operation is szOperation directly followed by szVariant.
    COperationTrace operator()(const char* szOperation, const char* szVariant) const;
};

// What came of a platform call made inside the fault guard. After a fault the code is E_FAIL.
struct CallResult
{
    int32_t hr;
    bool bFaulted;
};

// Every Safe... call of the traces: one platform call that returns an HRESULT, inside the fault guard.
template <class Call>
CallResult SafeCall(Call call)
{
    constexpr auto kFaultCode = static_cast<int32_t>(0x80004005);
    uint32_t ulException = 0;
    const auto hr = static_cast<int32_t>(GuardedCall(&ulException, kFaultCode, call));
    return {hr, ulException != 0};
}

// Like TraceSite, but a format goes on straight after "Class::Operation()", with its own comma or space.
class COperationTrace
{
public:
    COperationTrace(const TraceOwner& owner, const char* szOperation, const char* szVariant)
        : m_owner(owner), m_szOperation(szOperation), m_szVariant(szVariant)
    {}

    void At(TraceLevel level, const char* szFormat, ...) const VANTU_PRINTF(3, 4);
    void Info(const char* szFormat, ...) const VANTU_PRINTF(2, 3);
    void Warning(const char* szFormat, ...) const VANTU_PRINTF(2, 3);
    // Returns false, for "return trace.Error(...)".
    bool Error(const char* szFormat, ...) const VANTU_PRINTF(2, 3);
    // Traces " invalid argument. " and the text as an error, and returns kInvalidArgument.
    [[nodiscard]] KvResult Refuse(const char* szFormat, ...) const VANTU_PRINTF(2, 3);

    // Each returns whether the step or call went well, and traces an error if not.
    [[nodiscard]] bool Step(bool bSucceeded, const char* szStep) const;    // " Step failed!"
    [[nodiscard]] bool SubStep(bool bSucceeded, const char* szStep) const; // ", Step failed!"
    [[nodiscard]] bool Check(int32_t hr, const char* szCall) const;        // ", Call failed! errorcode = 0x..."
    [[nodiscard]] bool CheckNoFault(const CallResult& result,
                                    const char* szGuard) const; // " Guard() occur an exception!"
    [[nodiscard]] bool Check(const CallResult& result, const char* szGuard, const char* szCall) const;

    // For the core's helpers.
    TraceSite Site() const { return {m_owner.pObject, m_owner.szClass, m_szOperation}; }
    // "Vantu::Class::Operation", as a faulting release names it.
    std::string QualifiedName() const
    {
        return std::string("Vantu::") + m_owner.szClass + "::" + m_szOperation + m_szVariant;
    }

private:
    void Write(TraceLevel level, const char* szLead, const char* szFormat, va_list arguments) const;

    TraceOwner m_owner;
    const char* m_szOperation;
    const char* m_szVariant;
};

inline COperationTrace TraceOwner::operator()(const char* szOperation) const
{
    return {*this, szOperation, ""};
}

inline COperationTrace TraceOwner::operator()(const char* szOperation, const char* szVariant) const
{
    return {*this, szOperation, szVariant};
}

} // namespace vantu
