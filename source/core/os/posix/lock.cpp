/*
 * Implements the lock as a pthread mutex built in the object's own bytes.
 */
#include "core/os/lock.h"

#include <pthread.h>

namespace vantu {

CCriticalSection::CCriticalSection(uint32_t /*ulSpinCount*/)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Lets the owner enter again; it must leave as often as it entered before another thread gets
    // in.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(As<pthread_mutex_t>(), &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection()
{
    pthread_mutex_destroy(As<pthread_mutex_t>());
}

void CCriticalSection::Enter() const
{
    pthread_mutex_lock(As<pthread_mutex_t>());
}

bool CCriticalSection::TryEnter() const
{
    // Also succeeds, one level deeper, for the thread that already holds the lock.
    return pthread_mutex_trylock(As<pthread_mutex_t>()) == 0;
}

void CCriticalSection::Leave() const
{
    pthread_mutex_unlock(As<pthread_mutex_t>());
}

} // namespace vantu
