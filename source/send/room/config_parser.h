#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vantu {

// Reads the debugging overrides in "video.cfg" of the working directory: "[section]" lines, "key=value" lines without
// blanks, and "#" comments.
class CConfigParser
{
public:
    static constexpr size_t kMaxFieldLength = 19; // a line with a longer key or value is ignored

    // The section is named with its brackets. A missing file or key is traced.
    static std::optional<std::string> GetCurProfileString(const char* szSection, const char* szKey);

    static std::optional<std::string> FindValue(std::FILE* pFile, std::string_view section, std::string_view key);
};

} // namespace vantu
