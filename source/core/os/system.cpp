#include "core/os/system.h"

namespace vantu {

bool WriteWholeFile(const std::string& strPath, std::span<const uint8_t> data)
{
    const FilePtr pFile = OpenStdioFile(strPath, "wb");
    if (!pFile)
        return false;
    const bool bWritten = data.empty() || std::fwrite(data.data(), data.size(), 1, pFile.get()) == 1;
    return bWritten && std::fflush(pFile.get()) == 0;
}

} // namespace vantu
