#pragma once

#include <cstdint>
#include <span>

namespace vantu {

// Writes the data to a file in the temporary folder and, when the host has its crash-report library loaded, has it
// generate a report with that file attached. False when the file could not be written.
[[nodiscard]] bool ReportErrorWithDataFile(const char* szFileName, std::span<const uint8_t> data,
                                           const char* szDescription);

} // namespace vantu
