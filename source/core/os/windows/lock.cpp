#include "core/os/lock.h"

#include <windows.h>

namespace vantu {

CCriticalSection::CCriticalSection(uint32_t ulSpinCount)
{
    InitializeCriticalSectionAndSpinCount(As<CRITICAL_SECTION>(), ulSpinCount);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(As<CRITICAL_SECTION>());
}

void CCriticalSection::Enter() const
{
    EnterCriticalSection(As<CRITICAL_SECTION>());
}

bool CCriticalSection::TryEnter() const
{
    return TryEnterCriticalSection(As<CRITICAL_SECTION>());
}

void CCriticalSection::Leave() const
{
    LeaveCriticalSection(As<CRITICAL_SECTION>());
}

} // namespace vantu
