// Minutes of a call and a share through the DLL, while loss and bandwidth keep changing. Fails as the example host
// does: when no picture was shown, or one was corrupt or could not be judged.
// usage: soak_bench [MINUTES], ten by default
#include "demo.h"
#include "network.h"
#include "support/bench.h"
#include "support/heap.h"
#include "support/watchdog.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <future>
#include <optional>

using namespace vantu;

namespace {

constexpr uint32_t kDefaultMinutes = 10;
// The growth is measured from the second minute to the last.
constexpr uint32_t kFewestMinutes = 2;
constexpr uint32_t kSecondsPerMinute = 60;
// Wine's Direct3D or Mesa can deadlock, rarely. A loaded machine stretches a second of the soak, or its start and its
// end, to some seconds, but not to minutes: the limit holds however long the run.
constexpr std::chrono::seconds kHangLimit{5 * kSecondsPerMinute};
// A count can take seconds on a busy machine, and the call must not fall behind the share.
constexpr uint32_t kSecondsPerHandleCount = 12;
// A walk of the heaps holds each heap's lock while it counts some ten thousand blocks.
constexpr uint32_t kSecondsPerHeapCount = 6;

struct Weather
{
    double dLossPercent;
    uint32_t ulBandwidth;
};

// One round a minute, so that any two minutes can be compared.
constexpr Weather kWeather[] = {{0, 4'000'000},  {5, 4'000'000}, {2, 400'000},
                                {15, 2'000'000}, {0, 800'000},   {1, 4'000'000}};

void ChangeWeather(uint32_t ulSecond, CNetwork& network)
{
    const Weather& weather = kWeather[ulSecond % kSecondsPerMinute * std::size(kWeather) / kSecondsPerMinute];
    network.Change(weather.dLossPercent, weather.ulBandwidth);
}

double MemoryInUse()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.WorkingSetSize);
}

// Wine has neither GetProcessHandleCount nor GetGuiResources, so every possible handle is tried.
double HandlesInUse()
{
    constexpr uintptr_t kKernelHandleStep = 4;
    constexpr uintptr_t kLastKernelHandle = 8192;
    uint32_t ulCount = 0;
    DWORD dwFlags = 0;
    for (uintptr_t handle = kKernelHandleStep; handle <= kLastKernelHandle; handle += kKernelHandleStep)
        ulCount += GetHandleInformation(reinterpret_cast<HANDLE>(handle), &dwFlags) != 0;
    for (uintptr_t index = 1; index <= UINT16_MAX; ++index)
        ulCount += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
    return ulCount;
}

struct Minute
{
    std::vector<double> memory;
    std::vector<double> heap;
    std::vector<double> handles;
};

std::optional<uint32_t> ParseMinutes(int argc, char** argv)
{
    if (argc == 1)
        return kDefaultMinutes;
    uint32_t ulMinutes = 0;
    const char* const pEnd = argv[1] + std::strlen(argv[1]);
    const auto [pLast, error] = std::from_chars(argv[1], pEnd, ulMinutes);
    if (argc > 2 || error != std::errc() || pLast != pEnd || ulMinutes < kFewestMinutes)
        return std::nullopt;
    return ulMinutes;
}

// The watchdog hears of a second once both the call and the share have lived through it.
class CProgress
{
public:
    explicit CProgress(bench::CWatchdog& watchdog) : m_watchdog(watchdog) {}

    void OnCallSecond(uint32_t ulSecond) { Note(m_ulCallSecond, ulSecond, m_ulShareSecond); }
    void OnShareSecond(uint32_t ulSecond) { Note(m_ulShareSecond, ulSecond, m_ulCallSecond); }

private:
    void Note(std::atomic<uint32_t>& mine, uint32_t ulSecond, const std::atomic<uint32_t>& other)
    {
        mine = ulSecond;
        if (other >= ulSecond)
            m_watchdog.Alive();
    }

    bench::CWatchdog& m_watchdog;
    std::atomic<uint32_t> m_ulCallSecond = 0;
    std::atomic<uint32_t> m_ulShareSecond = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const std::optional<uint32_t> ulMinutes = ParseMinutes(argc, argv);
    if (!ulMinutes) {
        std::fprintf(stderr, "usage: soak_bench [MINUTES], at least %u\n", kFewestMinutes);
        return 2;
    }
    bench::CWatchdog watchdog("a second of the soak", kHangLimit);
    CProgress progress(watchdog);
    timeBeginPeriod(1);
    auto& veneer = *static_cast<GVeneer*>(GetAPISet(kApiSetVeneer));

    Options share{.ulSeconds = *ulMinutes * kSecondsPerMinute,
                  .screenshot = "",
                  .nWindowTop = 540,
                  .onSecond = [&progress](uint32_t ulSecond, CNetwork& network) {
                      ChangeWeather(ulSecond, network);
                      progress.OnShareSecond(ulSecond);
                  }};
    std::vector<Minute> minutes(*ulMinutes);
    Options call = share;
    call.nWindowTop = Options().nWindowTop;
    call.onSecond = [&minutes, &progress](uint32_t ulSecond, CNetwork& network) {
        ChangeWeather(ulSecond, network);
        progress.OnCallSecond(ulSecond);
        Minute& minute = minutes[(ulSecond - 1) / kSecondsPerMinute];
        minute.memory.push_back(MemoryInUse());
        if (ulSecond % kSecondsPerHandleCount == 1)
            minute.handles.push_back(HandlesInUse());
        if (ulSecond % kSecondsPerHeapCount == 3)
            // What the heaps have handed out and not had back. The working set also holds the free space between
            // blocks, which grows as the heaps fragment and the engine's pools reach their peaks: a leak raises this
            // count, those do not.
            minute.heap.push_back(HeapBusyBytes());
    };

    auto shared = std::async(std::launch::async, RunShare, std::ref(veneer), share);
    Measurements total = RunCall(veneer, call);
    total += shared.get();

    // Paints and screen captures hold regions, memory contexts and bitmaps for a moment, and a count often sees a few
    // of them: a median of five moves by one with them. Every count sees what stays, and a leak raises every later
    // count, so the least count of each minute is what stays.
    const Minute& second = minutes[1];
    const Minute& last = minutes.back();
    bench::Report("soak_memory_growth", bench::Median(last.memory) / bench::Median(second.memory) - 1);
    bench::Report("soak_heap_growth", bench::Median(last.heap) / bench::Median(second.heap) - 1);
    bench::Report("soak_handle_growth", std::ranges::min(last.handles) - std::ranges::min(second.handles));
    bench::Report("soak_corrupt_frames", total.ulCorrupt);
    bench::Report("soak_unjudged_frames", total.ulUnjudged);
    bench::Report("soak_frames_shown", total.ulShown);
    for (const Corruption& corruption : total.corruptions)
        corruption.Print();
    return total.WentWell() ? EXIT_SUCCESS : EXIT_FAILURE;
}
