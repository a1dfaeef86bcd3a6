/*
 * Times pieces of work and prints the results. SecondsPerCall repeats a piece of work until the
 * clock has moved far enough to be trusted, and MedianRatio takes such samples of two pieces in
 * turns and returns the median of their ratios. The clock is passed in, as processor or wall time.
 */
#include "support/bench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <pthread.h> // clock_gettime, with MinGW

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vantu::bench {
namespace {

#ifdef _WIN32
// Twenty clock steps of 10 ms, so that one step more or less changes a sample by about 5 %.
constexpr double kShortestSampleSeconds = 0.2;
#else
constexpr double kShortestSampleSeconds = 0.02;
#endif

double Read(clockid_t clock)
{
    constexpr double kSecondsPerNs = 1e-9;
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * kSecondsPerNs;
}

} // namespace

double CpuSeconds()
{
    return Read(CLOCK_PROCESS_CPUTIME_ID);
}

double WallSeconds()
{
    return Read(CLOCK_MONOTONIC);
}

#ifndef _WIN32
double ResidentBytes()
{
    long nPages = 0;
    long nResident = 0;
    FILE* pFile = std::fopen("/proc/self/statm", "r");
    if (!pFile || std::fscanf(pFile, "%ld %ld", &nPages, &nResident) != 2)
        std::abort();
    std::fclose(pFile);
    return static_cast<double>(nResident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}
#endif

// Sorts its own copy. Of four values it averages those at 1 and 2; of five, both indices are 2.
// The values must not be empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

double SecondsPerCall(const Work& work, Clock clock)
{
    const double dStart = clock();
    long nCalls = 0;
    // The batches double, so that reading the clock costs next to nothing.
    for (long nBatch = 1;; nBatch *= 2) {
        for (long i = 0; i < nBatch; ++i)
            work();
        // All batches count: after those of 1, 2 and 4 calls the time is divided by 7.
        nCalls += nBatch;
        if (const double dElapsed = clock() - dStart; dElapsed >= kShortestSampleSeconds)
            return dElapsed / static_cast<double>(nCalls);
    }
}

double MedianRatio(const Work& subject, const Work& baseline, int nRounds, Clock clock)
{
    // One untimed call each, so that first-time costs stay out of the samples. Callers may rely on
    // the subject running first.
    subject();
    baseline();

    std::vector<double> ratios;
    for (int i = 0; i < nRounds; ++i) {
        const double dSubject = SecondsPerCall(subject, clock);
        ratios.push_back(dSubject / SecondsPerCall(baseline, clock));
    }
    return Median(std::move(ratios));
}

void Report(const char* pszName, double dValue)
{
    std::printf("%s %.3f\n", pszName, dValue);
    // Sends the line out at once, so that it survives if the program is aborted later.
    std::fflush(stdout);
}

} // namespace vantu::bench
