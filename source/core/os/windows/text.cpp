#include "core/os/windows/text.h"

#include <windows.h>

#include <algorithm>

namespace vantu {
namespace {

constexpr int kWholeText = -1;

template <class Out, class In>
std::basic_string<Out> ConvertAll(int (*pfnConvert)(Out*, int, const In*), const In* szText)
{
    std::basic_string<Out> strOut(static_cast<size_t>(pfnConvert(nullptr, 0, szText)), Out{});
    const int nWritten = strOut.empty() ? 0 : pfnConvert(strOut.data(), static_cast<int>(strOut.size()), szText);
    strOut.resize(static_cast<size_t>(std::max(nWritten - 1, 0)));
    return strOut;
}

} // namespace

int Utf16ToUtf8(char* pBuffer, int nBufferBytes, const wchar_t* szText)
{
    const int nRoom = pBuffer ? std::max(nBufferBytes, 0) : 0;
    return szText ? WideCharToMultiByte(CP_UTF8, 0, szText, kWholeText, pBuffer, nRoom, nullptr, nullptr) : 0;
}

int Utf8ToUtf16(wchar_t* pBuffer, int nBufferChars, const char* szText)
{
    const int nRoom = pBuffer ? std::max(nBufferChars, 0) : 0;
    return szText ? MultiByteToWideChar(CP_UTF8, 0, szText, kWholeText, pBuffer, nRoom) : 0;
}

char* W2A(const wchar_t* szText, char* pBuffer, int nBufferBytes, uint32_t ulCodePage)
{
    if (!szText || !pBuffer || nBufferBytes < 1)
        return nullptr;
    pBuffer[0] = '\0';
    return WideCharToMultiByte(ulCodePage, 0, szText, kWholeText, pBuffer, nBufferBytes, nullptr, nullptr) ? pBuffer
                                                                                                           : nullptr;
}

wchar_t* A2W(const char* szText, wchar_t* pBuffer, int nBufferChars, uint32_t ulCodePage)
{
    if (!szText || !pBuffer || nBufferChars < 1)
        return nullptr;
    pBuffer[0] = L'\0';
    return MultiByteToWideChar(ulCodePage, 0, szText, kWholeText, pBuffer, nBufferChars) ? pBuffer : nullptr;
}

std::string ToUtf8(const wchar_t* szText)
{
    return ConvertAll(Utf16ToUtf8, szText);
}

std::wstring ToUtf16(const char* szText)
{
    return ConvertAll(Utf8ToUtf16, szText);
}

} // namespace vantu
