#include "core/os/windows/com_ptr.h"

#include "core/os/fault_guard.h"
#include "core/trace.h"

namespace vantu {

uint32_t SafeRelease(IUnknown* pObject, uint32_t* pulException)
{
    return GuardedCall(pulException, 0, [pObject] { return pObject->Release(); });
}

void ReleaseOrTrace(IUnknown* pObject, const char* szOperation, std::source_location where)
{
    uint32_t ulException = 0;
    SafeRelease(pObject, &ulException);
    if (ulException) {
        Trace(kTraceError, "%s() SafeRelease() occur an exception! f[%s] l[%d]", szOperation, where.file_name(),
              static_cast<int>(where.line()));
    }
}

} // namespace vantu
