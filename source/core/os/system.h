// Small services of the operating system. Paths are UTF-8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace vantu {

// GetLastError, typed for "%x".
uint32_t LastSystemError();

// The folder of the engine's own module, ending in a separator; empty when it cannot be had.
std::string ModuleFolder();

// Ends in a separator; empty when it cannot be had.
std::string TemporaryFolder();

// For libraries that take paths in the system's own 8-bit code page.
std::string ToAnsiPath(const std::string& strPath);

struct FileCloser
{
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// As fopen; null on failure.
FilePtr OpenStdioFile(const std::string& strPath, const char* szMode);

// Creates the file anew.
[[nodiscard]] bool WriteWholeFile(const std::string& strPath, std::span<const uint8_t> data);

struct ComEntry
{
    enum class Outcome
    {
        Entered,
        OtherApartment, // The thread has chosen another apartment, and stays there.
        Failed,
    };

    Outcome outcome;
    uint32_t hr;
};

// Puts the calling thread into COM's multithreaded apartment, for good.
ComEntry EnterMultithreadedApartment();

} // namespace vantu
