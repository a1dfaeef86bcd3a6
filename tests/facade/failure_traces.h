// A host that listens to warnings and errors only, and what it hears when a call fails.
#pragma once

#include "facade/support/host.h"
#include "facade/support/raw_calls.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace vantu::test {

constexpr uint32_t kSSRC = 0xFA11;
constexpr uint32_t kHostLevels = kTraceWarning | kTraceError;
constexpr uint8_t kH264PayloadType = 96;

class FailureTracesTest : public LoadedFacadeTest
{
protected:
    FailureTracesTest()
    {
        EXPECT_OK(m_veneer.CreateVideoEngine(m_videoSink.AsSink(), &m_pVideo));
        EXPECT_OK(m_veneer.CreateVideoEngine2(nullptr, &m_pRoom));
        EXPECT_OK(m_veneer.CreateASEngine(m_sharingSink.AsSink(), &m_pSharing));
    }

    ~FailureTracesTest() override
    {
        EXPECT_OK(m_veneer.DestroyVideoEngine(m_pVideo));
        EXPECT_OK(m_veneer.DestroyVideoEngine2(m_pRoom));
        EXPECT_OK(m_veneer.DestroyASEngine(m_pSharing));
    }

    // Whether a warning or an error has come since the log held nBefore lines.
    bool TracedSince(size_t nBefore) const
    {
        const std::vector<CTraceLog::Line> lines = m_log.Lines();
        return std::any_of(lines.begin() + static_cast<ptrdiff_t>(nBefore), lines.end(),
                           [](const CTraceLog::Line& line) { return (line.level & kHostLevels) != 0; });
    }

    // The call's result, and whether it failed without a warning or an error.
    std::pair<KvResult, bool> FailsUntraced(const std::function<KvResult()>& call) const
    {
        const size_t nBefore = m_log.Lines().size();
        const KvResult result = call();
        return {result, Failed(result) && !TracedSince(nBefore)};
    }

    CRawSink<VideoEngineSink> m_videoSink;
    CRawSink<ASEngineSink> m_sharingSink;
    VideoEngine* m_pVideo = nullptr;
    VideoEngine2* m_pRoom = nullptr;
    ASEngine* m_pSharing = nullptr;
};

inline void* Facade(void* pEngine, size_t nGetter)
{
    using Getter = void*(MEMBER_CONVENTION*)(void*);
    return reinterpret_cast<Getter>((*static_cast<void***>(pEngine))[nGetter])(pEngine);
}

} // namespace vantu::test
