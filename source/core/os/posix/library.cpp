/*
 * Implements run-time loading on dlopen. Both loads and AttachIfLoaded free the held library
 * first, so a failed call leaves the object empty.
 */
#include "core/os/library.h"

#include "core/os/system.h"

#include <dlfcn.h>
#include <link.h>

namespace vantu {
namespace {

void* Open(std::string strPath, int nFlags)
{
    constexpr std::string_view kWindowsSuffix = ".dll";
    if (strPath.ends_with(kWindowsSuffix))
        strPath.replace(strPath.size() - kWindowsSuffix.size(), kWindowsSuffix.size(), ".so");
    // RTLD_NOW makes an unresolved function fail the load here, not a later call.
    return dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL | nFlags);
}

} // namespace

bool CLibrary::LoadFromModuleFolder(const char* szFileName)
{
    return LoadByName((ModuleFolder() + szFileName).c_str());
}

bool CLibrary::LoadByName(const char* szFileName)
{
    Free();
    m_hModule = Open(szFileName, 0);
    return m_hModule != nullptr;
}

bool CLibrary::AttachIfLoaded(const char* szFileName)
{
    Free();
    // RTLD_NOLOAD loads nothing, but success still adds a reference, which Free gives back.
    m_hModule = Open(szFileName, RTLD_NOLOAD);
    return m_hModule != nullptr;
}

void CLibrary::Free()
{
    if (m_hModule)
        dlclose(m_hModule);
    m_hModule = nullptr;
}

void CLibrary::Pin() const
{
    link_map* pMap = nullptr;
    if (!m_hModule || dlinfo(m_hModule, RTLD_DI_LINKMAP, &pMap) != 0)
        return;
    // Reopening by the loaded path sets the NODELETE flag on the library itself. The flag outlasts
    // this extra handle, which can be closed at once.
    if (void* hPinned = dlopen(pMap->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(hPinned);
}

void* CLibrary::Symbol(const char* szName) const
{
    return dlsym(m_hModule, szName);
}

} // namespace vantu
