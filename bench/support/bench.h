#pragma once

#include <functional>
#include <vector>

// What every benchmark needs. Figures are ratios of two timings taken in turns in one run, so that they mean the same
// on a fast, a slow and a busy machine.
namespace vantu::bench {

using Work = std::function<void()>;
using Clock = double (*)();

constexpr int kDefaultRounds = 21;

// Processor time of all threads of this process. On Windows it advances in steps of 10 ms or more.
double CpuSeconds();
double WallSeconds();

double Median(std::vector<double> values);

// The time of one call, averaged over enough calls for the clock to resolve it.
double SecondsPerCall(const Work& work, Clock clock = CpuSeconds);

// The median, over the rounds, of the subject's time divided by the baseline's.
double MedianRatio(const Work& subject, const Work& baseline, int nRounds = kDefaultRounds, Clock clock = CpuSeconds);

#ifndef _WIN32
// In bytes, from the kernel's own count of this process's pages.
double ResidentBytes();
#endif

// Prints the line "name value".
void Report(const char* pszName, double dValue);

// Keeps the compiler from dropping the work that produced the value.
template <typename T>
void KeepAlive(const T& value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

} // namespace vantu::bench
