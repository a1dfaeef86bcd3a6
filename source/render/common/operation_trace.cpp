#include "render/common/operation_trace.h"

#include <cstdio>

namespace vantu {
namespace {

// What a trace says after the operation's name; more is cut off.
constexpr size_t kMaxDetailLength = 1024;

} // namespace

void COperationTrace::At(TraceLevel level, const char* szFormat, ...) const
{
    va_list arguments;
    va_start(arguments, szFormat);
    Write(level, "", szFormat, arguments);
    va_end(arguments);
}

void COperationTrace::Info(const char* szFormat, ...) const
{
    va_list arguments;
    va_start(arguments, szFormat);
    Write(kTraceInfo, "", szFormat, arguments);
    va_end(arguments);
}

void COperationTrace::Warning(const char* szFormat, ...) const
{
    va_list arguments;
    va_start(arguments, szFormat);
    Write(kTraceWarning, "", szFormat, arguments);
    va_end(arguments);
}

bool COperationTrace::Error(const char* szFormat, ...) const
{
    va_list arguments;
    va_start(arguments, szFormat);
    Write(kTraceError, "", szFormat, arguments);
    va_end(arguments);
    return false;
}

KvResult COperationTrace::Refuse(const char* szFormat, ...) const
{
    va_list arguments;
    va_start(arguments, szFormat);
    Write(kTraceError, " invalid argument. ", szFormat, arguments);
    va_end(arguments);
    return kInvalidArgument;
}

bool COperationTrace::Step(bool bSucceeded, const char* szStep) const
{
    return bSucceeded || Error(" %s failed!", szStep);
}

bool COperationTrace::SubStep(bool bSucceeded, const char* szStep) const
{
    return bSucceeded || Error(", %s failed!", szStep);
}

bool COperationTrace::Check(int32_t hr, const char* szCall) const
{
    if (hr >= 0)
        return true;
    TraceObj(kTraceError, m_owner.pObject, "%s%s::%s%s(), %s failed! errorcode = 0x%x.",
             m_owner.bQualifiesCalls ? "Vantu::" : "", m_owner.szClass, m_szOperation, m_szVariant, szCall,
             unsigned(hr));
    return false;
}

bool COperationTrace::CheckNoFault(const CallResult& result, const char* szGuard) const
{
    if (!result.bFaulted)
        return true;
    TraceObj(kTraceError, m_owner.pObject, "%s%s::%s%s()%s %s() occur an exception!",
             m_owner.bQualifiesCalls ? "Vantu::" : "", m_owner.szClass, m_szOperation, m_szVariant,
             m_owner.bQualifiesCalls ? "," : "", szGuard);
    return false;
}

bool COperationTrace::Check(const CallResult& result, const char* szGuard, const char* szCall) const
{
    return CheckNoFault(result, szGuard) && Check(result.hr, szCall);
}

void COperationTrace::Write(TraceLevel level, const char* szLead, const char* szFormat, va_list arguments) const
{
    if (!IsTraceEnabled(level))
        return;

    char szText[kMaxDetailLength];
    std::vsnprintf(szText, sizeof(szText), szFormat, arguments);
    TraceObj(level, m_owner.pObject, "%s::%s%s()%s%s", m_owner.szClass, m_szOperation, m_szVariant, szLead, szText);
}

} // namespace vantu
