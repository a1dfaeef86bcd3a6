/*
 * Implements the condition variable on a pthread condition that lives in the object's own bytes.
 * SleepCS turns a relative time into an absolute deadline, which is what pthread_cond_timedwait
 * takes.
 */
#include "core/os/condition_variable.h"

#include <pthread.h>

#include <ctime>
#include <new>

namespace vantu {
namespace {

timespec DeadlineAfter(uint32_t ulMs)
{
    constexpr long kNsPerSecond = 1'000'000'000;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // 300 ms after 0.8 s is 1,100,000,000 ns, so 1 s is carried and 100,000,000 ns remain.
    const long nNs = deadline.tv_nsec + ulMs * (kNsPerSecond / 1000);
    deadline.tv_sec += nNs / kNsPerSecond;
    deadline.tv_nsec = nNs % kNsPerSecond;
    return deadline;
}

} // namespace

struct CConditionVariable::Native
{
    pthread_cond_t condition;
};

CConditionVariable::CConditionVariable(Mode /*mode*/)
{
    static_assert(sizeof(Native) <= sizeof(m_native));
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must be the clock that DeadlineAfter reads; by default the deadline would be taken as real
    // time.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&(new (m_native) Native)->condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

CConditionVariable::~CConditionVariable()
{
    pthread_cond_destroy(&State().condition);
}

bool CConditionVariable::SleepCS(const CCriticalSection& cs, uint32_t ulMs)
{
    // The wait gives up one level of the recursive mutex, so a caller who had entered twice would
    // keep others out.
    if (ulMs == kWaitForever)
        return pthread_cond_wait(&State().condition, cs.As<pthread_mutex_t>()) == 0;
    const timespec deadline = DeadlineAfter(ulMs);
    return pthread_cond_timedwait(&State().condition, cs.As<pthread_mutex_t>(), &deadline) == 0;
}

void CConditionVariable::Wake()
{
    pthread_cond_signal(&State().condition);
}

} // namespace vantu
