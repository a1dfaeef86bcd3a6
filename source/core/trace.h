// Messages for the host's trace sink. Any thread may trace; a message that is masked out is never formatted.
#pragma once

#include "vantu/vantu.h"

#if defined(__MINGW32__) && !defined(__clang__)
#define VANTU_PRINTF(nFormat, nFirst) __attribute__((format(gnu_printf, nFormat, nFirst)))
#else
#define VANTU_PRINTF(nFormat, nFirst) __attribute__((format(printf, nFormat, nFirst)))
#endif

namespace vantu {

// A message begins with the class and operation that traces it: "CTaskWorker::Assign() pTask is empty!".
void Trace(TraceLevel level, const char* szFormat, ...) VANTU_PRINTF(2, 3);

// Appends " this=0x" and the object's address.
void TraceObj(TraceLevel level, const void* pObject, const char* szFormat, ...) VANTU_PRINTF(3, 4);

// Forwards what another module has formatted. ulLength counts the final NUL.
void TraceRaw(TraceLevel level, TraceModule module, const char* szText, uint32_t ulLength);

// For callers whose arguments are costly to gather.
bool IsTraceEnabled(TraceLevel level, TraceModule module = kModuleEngine);

void ReportToMonitor(uint32_t ulKind, const void* pData, uint32_t ulSize);

// What ConfigrateTrace and ConfigrateMonitor store.
void SetTraceSink(uint32_t ulModuleMask, uint32_t ulLevelMask, ITraceSink* pSink);
void SetMonitor(uint32_t ulMask, IMonitor* pMonitor);

// A pointer or handle for a message that prints it with "%x". On 64 bits only the low half, which tells most objects
// apart; a handle that the host holds is printed whole, with TraceHandle.
inline uint32_t TraceAddress(const void* p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// A handle for a message that prints it with "%" PRIxPTR: the host looks for the value that it holds, whose low half
// alone may name another handle, or be 0.
inline uintptr_t TraceHandle(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// The place on whose behalf shared code traces: an object, its class and the operation in progress.
struct TraceSite
{
    const void* pObject; // Null for messages that belong to no object.
    const char* szClass;
    const char* szOperation; // Null for a site that serves a whole class: each text then begins with its operation.

    // Each puts "Class::Operation() ", or just "Class::", before the text.
    void Info(const char* szFormat, ...) const VANTU_PRINTF(2, 3);
    void Warning(const char* szFormat, ...) const VANTU_PRINTF(2, 3);
    void Error(const char* szFormat, ...) const VANTU_PRINTF(2, 3);

    // Whether the caller gave an argument that it must give; when it did not, an error names the argument.
    [[nodiscard]] bool Given(const void* pArgument, const char* szName) const;
};

} // namespace vantu
