#include "core/os/thread_slot.h"

#include <cstdlib>

#include <pthread.h>

namespace vantu {

CThreadSlot::CThreadSlot() : m_index(0)
{
    pthread_key_t key{};
    if (pthread_key_create(&key, nullptr) != 0)
        std::abort(); // a process has over a thousand, and we take very few, at start-up
    m_index = key;
}

CThreadSlot::~CThreadSlot()
{
    pthread_key_delete(static_cast<pthread_key_t>(m_index));
}

void* CThreadSlot::Get() const
{
    return pthread_getspecific(static_cast<pthread_key_t>(m_index));
}

void CThreadSlot::Set(void* pValue) const
{
    pthread_setspecific(static_cast<pthread_key_t>(m_index), pValue);
}

} // namespace vantu
