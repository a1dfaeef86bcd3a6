#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "test_scene/test_scene.h"

namespace vantu {
namespace {

constexpr size_t kLongestLine = 1024;
constexpr uint32_t kLargestSide = 8192;
constexpr std::string_view kSupportedColourSpaces[] = {"", "420", "420jpeg", "420mpeg2", "420paldv"};

// A header is a list of words, each a letter and its value.
std::string Parameter(const std::string& strHeader, char letter)
{
    const size_t word = strHeader.find(std::string{' ', letter});
    if (word == std::string::npos)
        return {};
    const size_t value = word + 2;
    return strHeader.substr(value, strHeader.find(' ', value) - value);
}

uint32_t Side(const std::string& strValue)
{
    const unsigned long ulSide = strtoul(strValue.c_str(), nullptr, 10);
    return ulSide <= kLargestSide && ulSide % 2 == 0 ? static_cast<uint32_t>(ulSide) : 0;
}

} // namespace

std::unique_ptr<CY4mClip> CY4mClip::Open(const std::string& strPath)
{
    auto pClip = std::make_unique<CY4mClip>();
    pClip->m_pFile.reset(fopen(strPath.c_str(), "rb"));
    if (!pClip->m_pFile || !pClip->ReadHeader())
        return nullptr;
    pClip->IndexPictures();
    return pClip->m_pictures.empty() ? nullptr : std::move(pClip);
}

bool CY4mClip::Read(uint32_t ulNumber, ScenePicture& picture)
{
    return picture.ulWidth == m_ulWidth && picture.ulHeight == m_ulHeight &&
           fsetpos(m_pFile.get(), &m_pictures[ulNumber % m_pictures.size()]) == 0 &&
           fread(picture.Y(), picture.data.size(), 1, m_pFile.get()) == 1;
}

bool CY4mClip::ReadHeader()
{
    const std::string strHeader = ReadLine();
    m_ulWidth = Side(Parameter(strHeader, 'W'));
    m_ulHeight = Side(Parameter(strHeader, 'H'));
    return strHeader.starts_with("YUV4MPEG2 ") && m_ulWidth != 0 && m_ulHeight != 0 &&
           std::ranges::count(kSupportedColourSpaces, Parameter(strHeader, 'C')) != 0;
}

// A picture counts only when its last byte is there.
void CY4mClip::IndexPictures()
{
    const long lSize = static_cast<long>(m_ulWidth * m_ulHeight * 3 / 2);
    FILE* pFile = m_pFile.get();
    fpos_t position;
    while (ReadLine().starts_with("FRAME") && fgetpos(pFile, &position) == 0 &&
           fseek(pFile, lSize - 1, SEEK_CUR) == 0 && fgetc(pFile) != EOF)
        m_pictures.push_back(position);
}

std::string CY4mClip::ReadLine()
{
    std::string strLine;
    for (int c = fgetc(m_pFile.get()); c != EOF && c != '\n' && strLine.size() < kLongestLine; c = fgetc(m_pFile.get()))
        strLine += static_cast<char>(c);
    return strLine;
}

} // namespace vantu
