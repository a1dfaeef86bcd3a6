#include "core/libraries/library_wrapper.h"

#include "core/os/system.h"

namespace vantu {

bool CCompanionLibrary::Load(const char* szFileName)
{
    const bool bLoaded = m_library.LoadFromModuleFolder(szFileName);
    if (!bLoaded)
        m_site.Error("LoadLibrary failed! error = 0x%x.", LastSystemError());
    return bLoaded;
}

bool CCompanionLibrary::Missing(const char* szName) const
{
    m_site.Error("GetProcAddress(%s) failed! error = 0x%x.", szName, LastSystemError());
    return false;
}

bool CSystemLibrary::Load()
{
    const bool bLoaded = m_library.LoadByName(m_szFileName);
    if (!bLoaded)
        m_site.Error("LoadLibrary %s failed! error = 0x%x.", m_szFileName, LastSystemError());
    return bLoaded;
}

bool CSystemLibrary::Missing(const char* szName, TraceLevel level) const
{
    TraceObj(level, this, "%s::Init() get function (%s) failed! error = 0x%x.", m_site.szClass, szName,
             LastSystemError());
    return false;
}

} // namespace vantu
