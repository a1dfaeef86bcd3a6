// Conversions of NUL-terminated text. Every count includes the NUL.
#pragma once

#include <cstdint>
#include <string>

namespace vantu {

// Both return the units written (0 on failure or for a null text), or, without a buffer, the units needed.
int Utf16ToUtf8(char* pBuffer, int nBufferBytes, const wchar_t* szText);
int Utf8ToUtf16(wchar_t* pBuffer, int nBufferChars, const char* szText);

// Both return the buffer, or null on failure.
char* W2A(const wchar_t* szText, char* pBuffer, int nBufferBytes, uint32_t ulCodePage);
wchar_t* A2W(const char* szText, wchar_t* pBuffer, int nBufferChars, uint32_t ulCodePage);

// Empty for a null text.
std::string ToUtf8(const wchar_t* szText);
std::wstring ToUtf16(const char* szText);

} // namespace vantu
