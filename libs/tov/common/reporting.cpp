/*
 * Passes trace text and error events to callbacks. The trace callback is one global that can be
 * swapped at run time, while each CErrorReporter holds its own event callback.
 */
#include "tov/common/reporting.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vantu::codec {
namespace {

constexpr size_t kMaxTraceText = 512;

std::atomic<tovITraceCallBack*> g_pTrace;

} // namespace

tovResult SetSpecialFeature(int32_t nFeature, void* pValue)
{
    if (nFeature != kTovFeatureTraceCallBack)
        return Code_Unsupported;
    g_pTrace = static_cast<tovITraceCallBack*>(pValue);
    return Code_Ok;
}

void Trace(tovTraceLevel level, const char* szFormat, ...)
{
    // Read once, so that another thread clearing the global after the test cannot make this call
    // go through null.
    tovITraceCallBack* pTrace = g_pTrace;
    if (!pTrace)
        return;

    char szText[kMaxTraceText];
    va_list arguments;
    va_start(arguments, szFormat);
    // Longer text is cut to fit and still ends in a zero, which the length below counts.
    vsnprintf(szText, sizeof szText, szFormat, arguments);
    va_end(arguments);
    pTrace->OnTrace(level, szText, static_cast<uint32_t>(strlen(szText) + 1));
}

tovResult CErrorReporter::Report(tovResult result, const char* szWhat) const
{
    if (m_pEvent) {
        tovErrorEvent event{};
        snprintf(event.err_stream, sizeof event.err_stream, "%s (%d)", szWhat, result);
        event.size = static_cast<uint32_t>(strlen(event.err_stream) + 1);
        m_pEvent->Notify(kTovEventError, &event);
    }
    return result;
}

} // namespace vantu::codec
