/*
 * Keeps a copy of each trace the engine emits, so that a test can count lines, wait for them or
 * list the errors. The sink is registered for the object's lifetime, and OnTrace fills the deque
 * on whatever thread traces. The queries read the same deque under the same lock, and the waiting
 * ones sleep on the condition variable that OnTrace wakes.
 */
#include "support/trace_log.h"

#include "core/trace.h"
#include "support/wait.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vantu {

CTraceLog::CTraceLog() : CTraceLog(SetTraceSink) {}

CTraceLog::CTraceLog(Install pfnInstall) : m_pfnInstall(pfnInstall)
{
    // Comes after all members exist, because traces may arrive from other threads as soon as the
    // sink is registered.
    m_pfnInstall(kAllModules, kDefaultTraceLevels, this);
}

CTraceLog::~CTraceLog()
{
    m_pfnInstall(kAllModules, kDefaultTraceLevels, nullptr);
}

size_t CTraceLog::Count(std::string_view text) const
{
    const CAutoLock lock(m_cs);
    return static_cast<size_t>(std::ranges::count_if(
        m_lines, [text](const Line& line) { return line.strText.find(text) != std::string::npos; }));
}

bool CTraceLog::WaitFor(std::string_view text, size_t nTimes)
{
    return WaitForAny({text}, nTimes);
}

bool CTraceLog::WaitForAny(std::initializer_list<std::string_view> texts, size_t nTimes)
{
    const auto holds = [texts](const Line& line) {
        return std::ranges::any_of(
            texts, [&line](std::string_view text) { return line.strText.find(text) != std::string::npos; });
    };
    const CAutoLock lock(m_cs);
    size_t nSeen = 0;
    size_t nFound = 0;
    // Lines recorded before the call count too. nSeen and nFound live outside the predicate, so
    // each wake-up looks only at the lines added since the last one. With 5 lines seen and 7 held,
    // it tests just the sixth and seventh.
    return m_cvAdded.WaitUntil(m_cs, kPatienceMs, [&] {
        for (; nSeen < m_lines.size(); ++nSeen)
            nFound += holds(m_lines[nSeen]);
        return nFound >= nTimes;
    });
}

std::vector<CTraceLog::Line> CTraceLog::Lines() const
{
    const CAutoLock lock(m_cs);
    return {m_lines.begin(), m_lines.end()};
}

std::string CTraceLog::Errors() const
{
    return ErrorsWith("");
}

std::string CTraceLog::Leaks() const
{
    // As a word of its own: an error of the fault guard names its source file, whose path may hold "leak" too.
    return ErrorsWith(" leak");
}

void CTraceLog::Clear()
{
    const CAutoLock lock(m_cs);
    m_lines.clear();
}

void CTraceLog::OnTrace(TraceModule module, TraceLevel level, const char* szText, uint32_t ulLength)
{
    // Read once, at the first trace, so changing the variable later has no effect.
    static const bool bPrint = std::getenv("VANTU_TRACE") != nullptr;
    const CAutoLock lock(m_cs);
    if (bPrint)
        std::fprintf(stderr, "[%u] %s\n", level, szText);
    m_lines.push_back({module, level, szText, ulLength});
    m_cvAdded.Wake();
}

std::string CTraceLog::ErrorsWith(std::string_view text) const
{
    const CAutoLock lock(m_cs);
    std::string strErrors;
    for (const Line& line : m_lines) {
        if (line.level == kTraceError && line.strText.find(text) != std::string::npos)
            strErrors += line.strText + '\n';
    }
    return strErrors;
}

} // namespace vantu
