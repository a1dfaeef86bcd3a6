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

uint32_t MarkTexel(char symbol)
{
    return symbol == 'o' ? 0xFFFFFFFF : symbol == 'O' ? 0x84848484 : 0;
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

std::vector<uint32_t> DccMarkArt::Texels() const
{
    std::vector<uint32_t> texels;
    for (const std::string_view row : rows) {
        for (const char symbol : row)
            texels.push_back(MarkTexel(symbol));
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
