/*
 * Paces a demo by the second, tells the time for sender reports and works out the encoding levels
 * of a layered sender. The pacing loop knows nothing of calls or shares: the demo hands it a
 * callback that returns the figures so far. The ladder is complete once constructed, and is then
 * given to each sender.
 */
#include "demo.h"

using namespace vantu;

uint64_t NtpNow()
{
    constexpr uint64_t kTicksPerSecond = 10'000'000;
    constexpr uint64_t kSecondsFrom1601To1900 = 9'435'484'800;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Ticks of 100 ns since 1601. The result has whole seconds since 1900 in its upper half and
    // the fraction in units of 2^-32 in its lower: 5,000,000 ticks over give 0x80000000. The
    // remainder is below 2^24, so shifting it by 32 cannot overflow.
    const uint64_t ullTicks = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
    return ((ullTicks / kTicksPerSecond - kSecondsFrom1601To1900) << 32) |
           ((ullTicks % kTicksPerSecond) << 32) / kTicksPerSecond;
}

void RunWithProgress(CWindow& window, const Options& options, const std::function<Measurements()>& eachSecond,
                     CNetwork* pNetwork)
{
    constexpr int32_t kSettleMs = 200; // After a stall, so that the window is painted before the screenshot.
    const DWORD dwStart = timeGetTime();
    for (uint32_t ulSecond = 1; ulSecond <= options.ulSeconds; ++ulSecond) {
        // Measured from the start, so that delays do not add up. The cast turns a missed deadline
        // negative: 2250 ms in, second 2 has -250 ms left, and the window runs for kSettleMs
        // instead.
        const auto nLeftMs = static_cast<int32_t>(dwStart + 1000 * ulSecond - timeGetTime());
        if (!window.Run(static_cast<uint32_t>(std::max(nLeftMs, kSettleMs))))
            break;
        if (options.onSecond && pNetwork)
            options.onSecond(ulSecond, *pNetwork);
        const Measurements soFar = eachSecond();
        // With onSecond set the figures are still gathered, but not printed.
        if (!options.onSecond) {
            std::printf("%3u s  ", ulSecond);
            soFar.Print();
            std::printf("\n");
        }
    }
    if (!options.screenshot.empty())
        window.SaveScreenshot(options.screenshot);
}

Ladder::Ladder(GVeneer& veneer, VideoSize top, bool bAsVideo)
    : levels(kMaxEncodeLevels), wanted{static_cast<int32_t>(top.ulWidth), static_cast<int32_t>(top.ulHeight),
                                       kFramesPerSecond}
{
    // Tiers of one spatial layer, each of twice the size of the one before.
    constexpr uint32_t kSmallestWidth = 160;
    std::vector<EncodeTierConfig> tiers;
    for (uint32_t ulDivisor : {4, 2, 1}) {
        // The full size is kept however small it is. A width of 1280 gives 320, 640 and 1280; 480
        // gives only 240 and 480, as 120 is too narrow.
        if (ulDivisor == 1 || top.ulWidth / ulDivisor >= kSmallestWidth) {
            tiers.push_back({.ulSpatialLayerNum = 1,
                             .ulWidth = {top.ulWidth / ulDivisor & ~1U},
                             .ulHeight = {top.ulHeight / ulDivisor & ~1U},
                             .fFps = {kFramesPerSecond},
                             .fBitrateFactor = {1.0F},
                             .fMinBitrateFactor = {0.6F},
                             .fMaxBitrateFactor = {1.2F},
                             .fMinFps = {kFramesPerSecond / 2},
                             .fMaxFps = {kFramesPerSecond}});
        }
    }

    std::vector<uint32_t> thresholds(tiers.size());
    uint32_t ulLevels = 0;
    CHECK(veneer.CalcEncodeParam(tiers.data(), static_cast<uint32_t>(tiers.size()), bAsVideo, thresholds.data(),
                                 levels.data(), &ulLevels));
    // Sized for the most levels until here; GiveTo takes the last index as its threshold, so only
    // those filled in may remain.
    levels.resize(ulLevels);

    CHECK(veneer.GetEncodeControllerCfg(kConnectMultiLayer, 0, &controller));
    controller.ulCaptWidth = top.ulWidth;
    controller.ulCaptHeight = top.ulHeight;
}
