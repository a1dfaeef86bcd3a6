#include "core/os/system.h"

#include "core/os/fault_guard.h"

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vantu {

uint32_t LastSystemError()
{
    return static_cast<uint32_t>(errno);
}

std::string ModuleFolder()
{
    Dl_info info{};
    link_map* pModule = nullptr;
    if (!dladdr1(reinterpret_cast<void*>(ModuleFolder), &info, reinterpret_cast<void**>(&pModule), RTLD_DL_LINKMAP))
        return {};

    // The program itself has no name in the list of modules.
    std::array<char, PATH_MAX> path{};
    if (!realpath(*pModule->l_name ? pModule->l_name : "/proc/self/exe", path.data()))
        return {};
    const std::string_view file = path.data();
    return std::string(file.substr(0, file.rfind('/') + 1));
}

std::string TemporaryFolder()
{
    const char* szFolder = std::getenv("TMPDIR");
    return std::string(szFolder ? szFolder : "/tmp") + '/';
}

std::string ToAnsiPath(const std::string& strPath)
{
    return strPath;
}

FilePtr OpenStdioFile(const std::string& strPath, const char* szMode)
{
    return FilePtr(std::fopen(strPath.c_str(), szMode));
}

ComEntry EnterMultithreadedApartment()
{
    return {ComEntry::Outcome::Entered, 0};
}

bool RunGuarded(void (*pfnBody)(void* pContext), void* pContext)
{
    pfnBody(pContext);
    return true;
}

} // namespace vantu
