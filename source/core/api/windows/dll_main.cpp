#include "core/os/windows/module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hModule, DWORD dwReason, void* /*pReserved*/)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        vantu::SetModuleHandle(hModule);
        DisableThreadLibraryCalls(hModule);
    }
    return TRUE;
}
