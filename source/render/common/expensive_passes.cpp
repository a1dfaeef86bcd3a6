#include "render/common/expensive_passes.h"

#include <cstdlib>

namespace vantu {
namespace {

constexpr int64_t kMaxDccSourceArea = 960 * 540;

// As parts of the destination.
constexpr double kMarkLeft = 0.05;
constexpr double kMarkTop = 0.1;
constexpr double kMarkSize = 0.04;

int64_t Area(VantuSize size)
{
    return std::llabs(int64_t{size.width} * size.height);
}

constexpr uint32_t kMarkWhite = 0xFFFFFFFF;
constexpr uint32_t kMarkHalfWhite = 0x84848484;
constexpr uint32_t kMarkNothing = 0;

uint32_t MarkTexel(char symbol)
{
    return symbol == 'o' ? kMarkWhite : symbol == 'O' ? kMarkHalfWhite : kMarkNothing;
}

} // namespace

bool IsSmallEnoughForDcc(VantuSize source)
{
    return Area(source) <= kMaxDccSourceArea;
}

bool IsWorthDcc(VantuSize source, VantuSize destination)
{
    return IsSmallEnoughForDcc(source) && Area(destination) > Area(source);
}

std::array<float, 4> DccConstants(VantuSize luma)
{
    return {float(luma.width), float(luma.height), 1.0f / float(luma.width), 1.0f / float(luma.height)};
}

std::array<float, 8> CustomBltConstants(const VantuRect& source, VantuSize texture, VantuSize destination)
{
    return {float(source.width),  float(source.height),  float(destination.width), float(destination.height),
            float(texture.width), float(texture.height), float(source.x),          float(source.y)};
}

std::vector<uint32_t> DccMarkArt::Texels(VantuSize texture) const
{
    std::vector<uint32_t> texels;
    for (int32_t y = 0; y < texture.height; ++y) {
        const std::string_view row = rows[y * rows.size() / texture.height];
        for (int32_t x = 0; x < texture.width; ++x)
            texels.push_back(MarkTexel(row[x * row.size() / texture.width]));
    }
    return texels;
}

RectF DccMarkRect(const RectF& destination)
{
    const double width = destination.right - destination.left;
    const double height = destination.bottom - destination.top;
    const double left = destination.left + kMarkLeft * width;
    const double top = destination.top + kMarkTop * height;
    return {float(left), float(top), float(left + kMarkSize * width), float(top + kMarkSize * height)};
}

} // namespace vantu
