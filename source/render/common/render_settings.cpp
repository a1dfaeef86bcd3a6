/*
 * Turns text from an ini file into the choice of drawing back end, and asks Windows whether the
 * session is remote.
 */
#include "render/common/render_settings.h"

#include "core/os/windows/module.h"

#include <cwchar>

namespace vantu {
namespace {

constexpr DWORD kMaxValueLength = 256;
constexpr long kDirect3D11 = 11;

std::wstring ReadSetting(const wchar_t* szKey, const wchar_t* szDefault)
{
    wchar_t szValue[kMaxValueLength] = {};
    GetPrivateProfileStringW(L"render", szKey, szDefault, szValue, kMaxValueLength, GetProfPath().c_str());
    return szValue;
}

} // namespace

std::wstring GetProfPath()
{
    const std::wstring path = ModuleFolderW() + L"..\\data\\vantu.ini";
    wchar_t szCanonical[MAX_PATH] = {};
    // A result of MAX_PATH or more is the length the buffer would have needed, and zero is a
    // failure. In both cases the path with its ".." is returned instead.
    const DWORD dwLength = GetFullPathNameW(path.c_str(), MAX_PATH, szCanonical, nullptr);
    return dwLength > 0 && dwLength < MAX_PATH ? szCanonical : path;
}

bool GetProfRenderMethod()
{
    return _wcsicmp(ReadSetting(L"method", L"d3d").c_str(), L"gdi") == 0;
}

bool GetProfD3dApi()
{
    // Text that does not begin with a number parses as 0, so it counts as not 11.
    return std::wcstol(ReadSetting(L"d3dapi", L"9").c_str(), nullptr, 10) == kDirect3D11;
}

bool IsRemoteSession()
{
    return GetSystemMetrics(SM_REMOTESESSION) != 0;
}

} // namespace vantu
