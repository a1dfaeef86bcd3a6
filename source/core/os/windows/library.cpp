#include "core/os/library.h"

#include "core/os/windows/module.h"
#include "core/os/windows/text.h"

namespace vantu {

bool CLibrary::LoadFromModuleFolder(const char* szFileName)
{
    Free();
    // Without the folder the bare name would be searched for, and somebody else's library found.
    const std::wstring strFolder = ModuleFolderW();
    if (!strFolder.empty())
        m_hModule = LoadLibraryW((strFolder + ToUtf16(szFileName)).c_str());
    return m_hModule != nullptr;
}

bool CLibrary::LoadByName(const char* szFileName)
{
    Free();
    m_hModule = LoadLibraryA(szFileName);
    return m_hModule != nullptr;
}

bool CLibrary::AttachIfLoaded(const char* szFileName)
{
    Free();
    HMODULE hModule = nullptr;
    GetModuleHandleExA(0, szFileName, &hModule);
    m_hModule = hModule;
    return m_hModule != nullptr;
}

void CLibrary::Free()
{
    if (m_hModule)
        FreeLibrary(static_cast<HMODULE>(m_hModule));
    m_hModule = nullptr;
}

void CLibrary::Pin() const
{
    HMODULE hModule = nullptr;
    if (m_hModule)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           static_cast<LPCWSTR>(m_hModule), &hModule);
}

void* CLibrary::Symbol(const char* szName) const
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_hModule), szName));
}

} // namespace vantu
