#include "core/os/system.h"

#include "core/os/windows/module.h"
#include "core/os/windows/text.h"

#include <objbase.h>

#include <array>

namespace vantu {

uint32_t LastSystemError()
{
    return GetLastError();
}

std::string ModuleFolder()
{
    return ToUtf8(ModuleFolderW().c_str());
}

std::string TemporaryFolder()
{
    std::array<wchar_t, MAX_PATH> folder{};
    const DWORD dwLength = GetTempPathW(MAX_PATH, folder.data());
    return dwLength > 0 && dwLength < MAX_PATH ? ToUtf8(folder.data()) : std::string();
}

std::string ToAnsiPath(const std::string& strPath)
{
    std::array<char, 2 * MAX_PATH> path{};
    return W2A(ToUtf16(strPath.c_str()).c_str(), path.data(), path.size(), CP_ACP) ? path.data() : strPath;
}

FilePtr OpenStdioFile(const std::string& strPath, const char* szMode)
{
    return FilePtr(_wfopen(ToUtf16(strPath.c_str()).c_str(), ToUtf16(szMode).c_str()));
}

ComEntry EnterMultithreadedApartment()
{
    using enum ComEntry::Outcome;
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    return {SUCCEEDED(hr) ? Entered : hr == RPC_E_CHANGED_MODE ? OtherApartment : Failed, static_cast<uint32_t>(hr)};
}

} // namespace vantu
