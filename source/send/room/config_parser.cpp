/*
 * Looks up one key in one section of a text file by scanning it line by line. The file is opened
 * anew for each lookup, so the order in which keys are asked for does not matter. A missing file
 * and a missing key both give an empty result.
 */
#include "send/room/config_parser.h"

#include "core/os/system.h"
#include "core/trace.h"

namespace vantu {
namespace {

constexpr const char* kFileName = "video.cfg";
constexpr size_t kMaxLineLength = 255;

// Without its ending, and cut to the longest line.
std::optional<std::string> ReadLine(std::FILE* pFile)
{
    std::string strLine;
    int c = std::fgetc(pFile);
    if (c == EOF)
        return std::nullopt;
    for (; c != EOF && c != '\n'; c = std::fgetc(pFile)) {
        // The rest of an overlong line is read and dropped, so the next call starts at a true line
        // start.
        if (strLine.size() < kMaxLineLength)
            strLine += static_cast<char>(c);
    }
    return strLine.substr(0, strLine.find('\r'));
}

} // namespace

std::optional<std::string> CConfigParser::GetCurProfileString(const char* szSection, const char* szKey)
{
    const TraceSite trace{nullptr, "CAsControllerGenericCap::CConfigParser"};
    const FilePtr pFile = OpenStdioFile(kFileName, "rb");
    if (!pFile) {
        trace.Info("GetCurProfileString, %s is not exist", kFileName);
        return std::nullopt;
    }
    std::optional<std::string> value = FindValue(pFile.get(), szSection, szKey);
    if (!value)
        trace.Info("GetCurProfileString, cannot find key %s", szKey);
    return value;
}

std::optional<std::string> CConfigParser::FindValue(std::FILE* pFile, std::string_view section, std::string_view key)
{
    // If the section is absent, this loop uses up the file and the next one finds nothing.
    while (const std::optional<std::string> line = ReadLine(pFile)) {
        if (line->starts_with(section))
            break;
    }

    while (const std::optional<std::string> line = ReadLine(pFile)) {
        if (line->starts_with('['))
            break;
        const size_t nEquals = line->find('=');
        // A line without an equals sign gives npos, which the length test rejects before the key
        // is compared.
        if (line->starts_with('#') || nEquals > kMaxFieldLength || line->compare(0, nEquals, key) != 0)
            continue;
        // An overlong value does not end the search, so a later line with the same key can still
        // supply one.
        if (std::string strValue = line->substr(nEquals + 1); strValue.size() <= kMaxFieldLength)
            return strValue;
    }
    return std::nullopt;
}

} // namespace vantu
