/*
 * Checks what reaches a trace sink and a monitor: the text with its prefix, address suffix and
 * length limit, the filter by module and level, and GPU errors sent to both. Sinks and monitors
 * are registered for the whole process, so a test that registers a local monitor also removes it.
 */
#include "core/libraries/codec_wrappers.h"
#include "core/trace.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

TEST(Trace, AnObjectsMessageEndsInItsAddressAndIsCutAt2047Characters)
{
    const CTraceLog log;
    const void* pObject = reinterpret_cast<void*>(0xABC);
    TraceSite{pObject, "CFoo", "Bar"}.Warning("n = %d.", 7);
    TraceObj(kTraceError, pObject, "%s", std::string(2040, 'a').c_str());
    TraceObj(kTraceError, pObject, "%s", std::string(5000, 'b').c_str());

    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3U);
    // The address is padded to the full pointer width: on a 64-bit platform, 13 zeros and ABC.
    EXPECT_EQ(lines[0].strText, "CFoo::Bar() n = 7. this=0x" + std::string(2 * sizeof(void*) - 3, '0') + "ABC");
    EXPECT_EQ(lines[0].ulLength, lines[0].strText.size() + 1);
    // 2040 characters leave room for seven more, which is exactly the start of the suffix. The
    // 5000 in the next message leave none, so its address is lost.
    EXPECT_EQ(lines[1].strText, std::string(2040, 'a') + " this=0");
    EXPECT_EQ(lines[2].strText, std::string(2047, 'b'));
    // The reported length includes the terminating zero: 2047 + 1.
    EXPECT_EQ(lines[2].ulLength, 2048U);
}

TEST(Trace, MasksFilterByModuleAndByTheMappedCodecLevel)
{
    CTraceLog log;
    // From here on the log takes codec messages of warning level alone, so the engine's line and
    // the one from the other codec module are dropped.
    SetTraceSink(kModuleCodec, kTraceWarning, &log);
    Trace(kTraceWarning, "engine");
    CCodecTrace(kModuleH263).OnTrace(4, "other codec", 12);
    // Codec levels have their own numbering. Of these five, 16 is the one that maps to a warning.
    for (const int32_t nLevel : {1, 2, 3, 8, 16})
        CCodecTrace(kModuleCodec).OnTrace(nLevel, std::to_string(nLevel).c_str(), 3);

    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].strText, "16");
    EXPECT_EQ(lines[0].level, kTraceWarning);
    EXPECT_EQ(lines[0].module, kModuleCodec);
}

TEST(Trace, GpuErrorsReachTheSinkAndAMonitorThatAskedForThem)
{
    struct Monitor : IMonitor
    {
        std::vector<uint32_t> sizes;
        void OnMonitorEvent(uint32_t, const void*, uint32_t ulSize) override { sizes.push_back(ulSize); }
    } monitor;
    const CTraceLog log;
    CTovGltWrapper platform;
    tovErrorEvent event{"device lost", 11};

    SetMonitor(kMonitorGpuPlatform, &monitor);
    platform.Notify(kTovEventError, &event);
    platform.Notify(kTovEventError + 1, &event);
    // This mask covers everything but the GPU platform, so the third error skips the monitor yet
    // is still traced: two lines in the log, one event in the monitor.
    SetMonitor(~kMonitorGpuPlatform, &monitor);
    platform.Notify(kTovEventError, &event);
    // The monitor is a local, so its address has to be withdrawn before the test returns.
    SetMonitor(~0U, nullptr);

    EXPECT_EQ(monitor.sizes, std::vector<uint32_t>{11});
    EXPECT_EQ(log.Count("CTovGltWrapper::Notify() p->size = 11,p->err_stream : device lost."), 2U);
}

} // namespace
} // namespace vantu
