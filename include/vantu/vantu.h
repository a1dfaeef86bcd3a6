// The four functions that vantu.dll exports, and the host's objects that receive its traces and events.
#pragma once

#include "vantu/base.h"

namespace vantu {

// Arguments of GetAPISet.
constexpr uint32_t kApiSetContent = 0; // GContent, in vantu/content.h: the components, one by one.
constexpr uint32_t kApiSetVeneer = 1;  // GVeneer, in vantu/veneer.h: the facade, which most hosts want.

// Bits of the module mask.
enum TraceModule : uint32_t
{
    kModuleEngine = 1,
    kModuleCodec = 4,
    kModuleH263 = 16,
};

// Bits of the level mask.
enum TraceLevel : uint32_t
{
    kTraceDetail = 1, // Only the codec libraries use it.
    kTraceInfo = 2,
    kTraceWarning = 4,
    kTraceError = 8,
};

constexpr uint32_t kAllModules = 0xFFFFFFFF;
constexpr uint32_t kDefaultTraceLevels = kTraceInfo | kTraceWarning | kTraceError;

// The one kind of monitor event, and its bit in the monitor mask.
constexpr uint32_t kMonitorGpuPlatform = 2;

class ITraceSink
{
public:
    // Called on any thread, also on several at once and while the engine holds locks. ulLength counts the final NUL.
    virtual void OnTrace(TraceModule module, TraceLevel level, const char* szText, uint32_t ulLength) = 0;
};

class IMonitor
{
public:
    // Called on any thread. For kMonitorGpuPlatform, pData begins with the error text.
    virtual void OnMonitorEvent(uint32_t ulKind, const void* pData, uint32_t ulSize) = 0;
};

#if !defined(_WIN32)
#pragma GCC visibility push(default)
#endif

extern "C" {

// The root object of an API set, which lives as long as the library; null for an unknown set.
void* GetAPISet(uint32_t ulSet);

// "CreateVOPABOXASSource" or "DestroyVOPABOXASSource", the functions of the share box; null for any other name.
void* GetMethod(const char* szMethodName);

// Both may be called at any time. A sink or monitor that is replaced can still receive calls that had begun.
void ConfigrateTrace(uint32_t ulModuleMask, uint32_t ulLevelMask, ITraceSink* pSink);
void ConfigrateMonitor(uint32_t ulMask, IMonitor* pMonitor);
}

#if !defined(_WIN32)
#pragma GCC visibility pop
#endif

} // namespace vantu
