#include "render/support/hooks.h"

#include <cstdint>
#include <utility>

namespace vantu {

void* ReplacePointer(void** ppSlot, void* pReplacement)
{
    if (*ppSlot == pReplacement)
        return nullptr;

    DWORD dwProtection = 0;
    VirtualProtect(ppSlot, sizeof(void*), PAGE_EXECUTE_READWRITE, &dwProtection);
    void* pPrevious = std::exchange(*ppSlot, pReplacement);
    VirtualProtect(ppSlot, sizeof(void*), dwProtection, &dwProtection);
    return pPrevious;
}

void* ReplaceImport(const char* szFunction, void* pReplacement)
{
    auto* const pBase = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
    const auto* pHeaders =
        reinterpret_cast<IMAGE_NT_HEADERS*>(pBase + reinterpret_cast<IMAGE_DOS_HEADER*>(pBase)->e_lfanew);
    const DWORD dwImports = pHeaders->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;

    for (auto* pLibrary = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(pBase + dwImports); pLibrary->Name; ++pLibrary) {
        const auto* pNames = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pLibrary->OriginalFirstThunk);
        for (size_t i = 0; pNames[i].u1.AddressOfData; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(pNames[i].u1.Ordinal))
                continue;
            const auto* pName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(pBase + pNames[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(pName->Name), szFunction) == 0)
                return ReplacePointer(reinterpret_cast<void**>(pBase + pLibrary->FirstThunk) + i, pReplacement);
        }
    }
    return nullptr;
}

} // namespace vantu
