#pragma once

#include "core/os/condition_variable.h"
#include "vantu/vantu.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vantu {

// Collects every trace for as long as it lives. With VANTU_TRACE set in the environment it also prints them.
class CTraceLog final : public ITraceSink
{
public:
    struct Line
    {
        TraceModule module;
        TraceLevel level;
        std::string strText;
        uint32_t ulLength;
    };
    using Install = void (*)(uint32_t ulModuleMask, uint32_t ulLevelMask, ITraceSink* pSink);

    // Listens to the engine that is linked into the test; a loaded one is given by its ConfigrateTrace.
    CTraceLog();
    explicit CTraceLog(Install pfnInstall);
    ~CTraceLog();

    // All three look for a part of a line.
    size_t Count(std::string_view text) const;
    bool Has(std::string_view text) const { return Count(text) != 0; }
    [[nodiscard]] bool WaitFor(std::string_view text, size_t nTimes = 1);
    // Until nTimes lines hold one of the texts.
    [[nodiscard]] bool WaitForAny(std::initializer_list<std::string_view> texts, size_t nTimes);

    std::vector<Line> Lines() const;
    // One to a line, for EXPECT_EQ(log.Errors(), "").
    std::string Errors() const;
    std::string Leaks() const;
    void Clear();

    void OnTrace(TraceModule module, TraceLevel level, const char* szText, uint32_t ulLength) override;

private:
    std::string ErrorsWith(std::string_view text) const;

    const Install m_pfnInstall;
    CCriticalSection m_cs;
    CConditionVariable m_cvAdded;
    // A deque, so that a long log grows without moving what it holds: the engine's threads wait for this sink.
    std::deque<Line> m_lines;
};

} // namespace vantu
