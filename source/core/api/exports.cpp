#include "core/api/content.h"
#include "core/api/methods.h"
#include "vantu/vantu.h"
#include "veneer/veneer.h"

#include <cstring>

namespace vantu {

void* GetAPISet(uint32_t ulSet)
{
    if (ulSet == kApiSetContent)
        return static_cast<GContent*>(&CContent::Instance());
    if (ulSet == kApiSetVeneer) {
        static CVeneer veneer(CContent::Instance());
        return static_cast<GVeneer*>(&veneer);
    }
    Trace(kTraceError, "GetAPISet() invalid argument! set = %d.", ulSet);
    return nullptr;
}

void* GetMethod(const char* szMethodName)
{
    const char* szName = szMethodName ? szMethodName : "(null)";
    for (const Method& method : Methods()) {
        if (std::strcmp(szName, method.szName) == 0)
            return method.pfnFunction;
    }
    Trace(kTraceError, "GetMethod() invalid argument! szMethodName = %s.", szName);
    return nullptr;
}

void ConfigrateTrace(uint32_t ulModuleMask, uint32_t ulLevelMask, ITraceSink* pSink)
{
    SetTraceSink(ulModuleMask, ulLevelMask, pSink);
}

void ConfigrateMonitor(uint32_t ulMask, IMonitor* pMonitor)
{
    SetMonitor(ulMask, pMonitor);
}

} // namespace vantu
