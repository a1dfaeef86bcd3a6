#include "core/os/windows/module.h"

#include <objbase.h>

#include <array>
#include <bit>

namespace vantu {
namespace {

HMODULE g_hModule = nullptr;

} // namespace

void SetModuleHandle(HMODULE hModule)
{
    g_hModule = hModule;
}

HMODULE ModuleHandle()
{
    return g_hModule ? g_hModule : GetModuleHandleW(nullptr);
}

std::wstring ModuleFolderW()
{
    std::array<wchar_t, MAX_PATH> path{};
    const DWORD dwLength = GetModuleFileNameW(ModuleHandle(), path.data(), MAX_PATH);
    if (dwLength == 0 || dwLength >= MAX_PATH)
        return {};
    const std::wstring_view file(path.data(), dwLength);
    return std::wstring(file.substr(0, file.find_last_of(L"\\/") + 1));
}

std::wstring UniqueWindowClassName(const wchar_t* szPrefix)
{
    GUID guid;
    if (FAILED(CoCreateGuid(&guid)))
        return {};

    constexpr std::wstring_view kDigits = L"0123456789ABCDEF";
    std::wstring strName = szPrefix;
    for (const uint8_t ucByte : std::bit_cast<std::array<uint8_t, sizeof(GUID)>>(guid))
        strName += {kDigits[ucByte / 16], kDigits[ucByte % 16]};
    return strName;
}

} // namespace vantu
