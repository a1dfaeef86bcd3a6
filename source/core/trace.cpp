#include "core/trace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace vantu {
namespace {

std::atomic<ITraceSink*> g_pSink = nullptr;
std::atomic<uint32_t> g_ulModuleMask = kAllModules;
std::atomic<uint32_t> g_ulLevelMask = kDefaultTraceLevels;
std::atomic<IMonitor*> g_pMonitor = nullptr;
std::atomic<uint32_t> g_ulMonitorMask = ~0U;

ITraceSink* SinkFor(TraceLevel level, TraceModule module)
{
    ITraceSink* pSink = g_pSink;
    return pSink && (g_ulModuleMask & module) && (g_ulLevelMask & level) ? pSink : nullptr;
}

// Text that is cut off where it no longer fits.
class CMessage
{
public:
    CMessage() { m_text[0] = '\0'; }

    void AppendV(const char* szFormat, va_list args)
    {
        const int nWanted = std::vsnprintf(&m_text[m_nLength], m_text.size() - m_nLength, szFormat, args);
        m_nLength = std::min(m_nLength + static_cast<size_t>(std::max(nWanted, 0)), m_text.size() - 1);
        m_text[m_nLength] = '\0';
    }

    void Append(const char* szFormat, ...) VANTU_PRINTF(2, 3)
    {
        va_list args;
        va_start(args, szFormat);
        AppendV(szFormat, args);
        va_end(args);
    }

    void SendTo(ITraceSink& sink, TraceLevel level) const
    {
        sink.OnTrace(kModuleEngine, level, m_text.data(), static_cast<uint32_t>(m_nLength + 1));
    }

private:
    std::array<char, 2048> m_text;
    size_t m_nLength = 0;
};

void TraceV(TraceLevel level, const TraceSite& site, const char* szFormat, va_list args)
{
    ITraceSink* pSink = SinkFor(level, kModuleEngine);
    if (!pSink)
        return;

    CMessage message;
    if (site.szOperation)
        message.Append("%s::%s() ", site.szClass, site.szOperation);
    else if (site.szClass)
        message.Append("%s::", site.szClass);
    message.AppendV(szFormat, args);
    if (site.pObject) {
        constexpr int kDigits = 2 * sizeof(void*);
        message.Append(" this=0x%0*zX", kDigits, reinterpret_cast<size_t>(site.pObject));
    }
    message.SendTo(*pSink, level);
}

} // namespace

// Only a macro can reach the arguments of the function that it stands in.
#define TRACE_ARGUMENTS(level, site, szFormat)                                                                         \
    va_list args;                                                                                                      \
    va_start(args, szFormat);                                                                                          \
    TraceV(level, site, szFormat, args);                                                                               \
    va_end(args)

void Trace(TraceLevel level, const char* szFormat, ...)
{
    TRACE_ARGUMENTS(level, TraceSite{}, szFormat);
}

void TraceObj(TraceLevel level, const void* pObject, const char* szFormat, ...)
{
    const TraceSite site{pObject, nullptr, nullptr};
    TRACE_ARGUMENTS(level, site, szFormat);
}

void TraceSite::Info(const char* szFormat, ...) const
{
    TRACE_ARGUMENTS(kTraceInfo, *this, szFormat);
}

void TraceSite::Warning(const char* szFormat, ...) const
{
    TRACE_ARGUMENTS(kTraceWarning, *this, szFormat);
}

void TraceSite::Error(const char* szFormat, ...) const
{
    TRACE_ARGUMENTS(kTraceError, *this, szFormat);
}

bool TraceSite::Given(const void* pArgument, const char* szName) const
{
    if (!pArgument)
        Error("invalid argument. %s is empty.", szName);
    return pArgument != nullptr;
}

void TraceRaw(TraceLevel level, TraceModule module, const char* szText, uint32_t ulLength)
{
    if (ITraceSink* pSink = SinkFor(level, module))
        pSink->OnTrace(module, level, szText, ulLength);
}

bool IsTraceEnabled(TraceLevel level, TraceModule module)
{
    return SinkFor(level, module) != nullptr;
}

void ReportToMonitor(uint32_t ulKind, const void* pData, uint32_t ulSize)
{
    IMonitor* pMonitor = g_pMonitor;
    if (pMonitor && (g_ulMonitorMask & ulKind))
        pMonitor->OnMonitorEvent(ulKind, pData, ulSize);
}

void SetTraceSink(uint32_t ulModuleMask, uint32_t ulLevelMask, ITraceSink* pSink)
{
    g_ulModuleMask = ulModuleMask;
    g_ulLevelMask = ulLevelMask;
    g_pSink = pSink;
}

void SetMonitor(uint32_t ulMask, IMonitor* pMonitor)
{
    g_ulMonitorMask = ulMask;
    g_pMonitor = pMonitor;
}

} // namespace vantu
