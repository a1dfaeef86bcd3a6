#include "core/os/condition_variable.h"

#include "core/os/library.h"
#include "core/os/system.h"
#include "core/trace.h"

#include <windows.h>

#include <atomic>
#include <new>

namespace vantu {
namespace {

// Windows has these since Vista, so they are looked up and not imported.
struct SystemFunctions
{
    decltype(&InitializeConditionVariable) pfnInitialize = nullptr;
    decltype(&WakeConditionVariable) pfnWake = nullptr;
    decltype(&WakeAllConditionVariable) pfnWakeAll = nullptr;
    decltype(&SleepConditionVariableCS) pfnSleep = nullptr;
    bool bComplete = false;

    SystemFunctions()
    {
        CLibrary kernel;
        bComplete = kernel.AttachIfLoaded("kernel32.dll") &&
                    kernel.Resolve("InitializeConditionVariable", pfnInitialize) &&
                    kernel.Resolve("WakeConditionVariable", pfnWake) &&
                    kernel.Resolve("WakeAllConditionVariable", pfnWakeAll) &&
                    kernel.Resolve("SleepConditionVariableCS", pfnSleep);
    }
};

const SystemFunctions& System()
{
    static const SystemFunctions functions;
    return functions;
}

} // namespace

struct CConditionVariable::Native
{
    bool bSystem = false;
    CONDITION_VARIABLE condition{};

    // The fallback: an auto-reset event, set only while somebody waits.
    HANDLE hEvent = nullptr;
    std::atomic<int32_t> nWaiters = 0;

    bool SleepOnCondition(CRITICAL_SECTION* pcs, uint32_t ulMs)
    {
        if (System().pfnSleep(&condition, pcs, ulMs))
            return true;
        if (const uint32_t ulError = LastSystemError(); ulError != ERROR_TIMEOUT)
            Trace(kTraceError, "CConditionVariable::SleepCS() SleepConditionVariableCS failed,errorcode = 0x%x.",
                  ulError);
        return false;
    }

    bool SleepOnEvent(const CCriticalSection& cs, uint32_t ulMs) VANTU_REQUIRES(cs)
    {
        ++nWaiters;
        const CAutoUnlock unlock(cs);
        const DWORD dwOutcome = WaitForSingleObject(hEvent, ulMs);
        --nWaiters;
        if (dwOutcome == WAIT_FAILED)
            Trace(kTraceError, "CConditionVariable::SleepCS() WaitForMultipleObjects failed,errorcode = 0x%x.",
                  LastSystemError());
        return dwOutcome == WAIT_OBJECT_0;
    }
};

CConditionVariable::CConditionVariable(Mode mode)
{
    static_assert(sizeof(Native) <= sizeof(m_native));
    Native& state = *new (m_native) Native;
    state.bSystem = mode == Mode::Best && System().bComplete;
    if (state.bSystem)
        System().pfnInitialize(&state.condition);
    else
        state.hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CConditionVariable::~CConditionVariable()
{
    if (State().hEvent)
        CloseHandle(State().hEvent);
}

bool CConditionVariable::SleepCS(const CCriticalSection& cs, uint32_t ulMs)
{
    return State().bSystem ? State().SleepOnCondition(cs.As<CRITICAL_SECTION>(), ulMs) : State().SleepOnEvent(cs, ulMs);
}

void CConditionVariable::Wake()
{
    if (State().bSystem)
        System().pfnWake(&State().condition);
    else if (State().nWaiters > 0)
        SetEvent(State().hEvent);
}

} // namespace vantu
