#pragma once

#include <windows.h>

#include <string>

namespace vantu {

// Kept by the library's entry point. A program that links the engine in has none, and gets its own handle.
void SetModuleHandle(HMODULE hModule);
HMODULE ModuleHandle();

// Ends in a backslash; empty when it cannot be had.
std::wstring ModuleFolderW();

// The prefix and a fresh GUID in upper-case hexadecimal, for a window class that belongs to one object; empty when no
// GUID could be made.
std::wstring UniqueWindowClassName(const wchar_t* szPrefix);

} // namespace vantu
