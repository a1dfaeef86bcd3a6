#include "sharing/annotation/tool_format.h"

#include <algorithm>
#include <cstring>

namespace vantu {
namespace {

constexpr uint32_t kTypeCount = 2;
constexpr uint32_t kDashStyleCount = 6;
constexpr uint32_t kJoinStyleCount = 3;
constexpr uint32_t kCapStyleCount = 3;

rux_color ColorToLibrary(const VantuColor& color)
{
    return {AlphaToLibrary(color.alpha), color.red, color.green, color.blue};
}

VantuColor ColorFromLibrary(const rux_color& color)
{
    return {static_cast<uint8_t>(color.red), static_cast<uint8_t>(color.green), static_cast<uint8_t>(color.blue),
            AlphaFromLibrary(color.alpha)};
}

bool IsKnownWeight(float fWeight)
{
    return fWeight == kAnnoWeightNormal || fWeight == kAnnoWeightBold;
}

// The messages print a weight as an integer.
int TracedWeight(float fWeight)
{
    return fWeight > INT16_MIN && fWeight < INT16_MAX ? static_cast<int>(fWeight) : 0;
}

} // namespace

float AlphaToLibrary(uint8_t ucAlpha)
{
    return static_cast<float>(ucAlpha) / UINT8_MAX;
}

uint8_t AlphaFromLibrary(float fAlpha)
{
    return fAlpha > 0 ? static_cast<uint8_t>(std::min(fAlpha, 1.0f) * UINT8_MAX) : 0;
}

LibraryToolFormat ToolFormatToLibrary(const TraceSite& site, const ASAnnoToolFormat& fmt)
{
    const auto check = [&site](bool bValid, const char* szField, int nValue) {
        if (!bValid)
            site.Error("invalid argument. fmt.%s = %d.", szField, nValue);
        return bValid;
    };
    const auto type = [&](const char* szField, uint32_t ulType) {
        return check(ulType < kTypeCount, szField, ulType) ? ulType : 0;
    };
    const auto code = [&](const char* szField, uint32_t ulStyle, uint32_t ulCount, rux_line_style_shift shift) {
        return check(ulStyle < ulCount, szField, ulStyle) ? (ulStyle + 1) << shift : 0;
    };

    const auto& line = fmt.lineFormat.colorLine;
    const auto& font = fmt.fontFormat.colorFont;
    LibraryToolFormat format{};
    format.line = {type("lineFormat.type", fmt.lineFormat.type), 0, line.width, ColorToLibrary(line.color)};
    format.line.style |= code("lineFormat.colorLine.dashStyle", line.dashStyle, kDashStyleCount, rux_dash_shift);
    format.line.style |= code("lineFormat.colorLine.joinStyle", line.joinStyle, kJoinStyleCount, rux_join_shift);
    format.line.style |= code("lineFormat.colorLine.capStyle", line.capStyle, kCapStyleCount, rux_cap_shift);
    format.fill = {type("fillFormat.type", fmt.fillFormat.type), ColorToLibrary(fmt.fillFormat.color)};
    format.text = {.type = type("fontFormat.type", fmt.fontFormat.type),
                   .style = font.style,
                   .color = ColorToLibrary(font.color),
                   .size = font.size};
    std::memcpy(format.text.face, font.face, sizeof(font.face));
    if (check(IsKnownWeight(font.weight), "fontFormat.colorFont.weight", TracedWeight(font.weight)))
        format.text.weight = font.weight;
    return format;
}

void ToolFormatFromLibrary(const TraceSite& site, const LibraryToolFormat& format, ASAnnoToolFormat& fmt)
{
    const auto check = [&site](bool bKnown, const char* szField, int nValue) {
        if (!bKnown)
            site.Error("unknown %s = %d.", szField, nValue);
        return bKnown;
    };
    const auto type = [&](const char* szField, uint32_t ulType, uint32_t ulOld) {
        return check(ulType < kTypeCount, szField, ulType) ? ulType : ulOld;
    };
    const auto style = [&](uint32_t ulCount, rux_line_style_shift shift, uint32_t ulOld) {
        const uint32_t ulStyle = ((format.line.style >> shift) & rux_line_code_mask) - 1;
        return check(ulStyle < ulCount, "line_style.style", format.line.style) ? ulStyle : ulOld;
    };

    auto& line = fmt.lineFormat.colorLine;
    fmt.lineFormat.type = type("line_style.type", format.line.type, fmt.lineFormat.type);
    line = {style(kDashStyleCount, rux_dash_shift, line.dashStyle),
            style(kJoinStyleCount, rux_join_shift, line.joinStyle), style(kCapStyleCount, rux_cap_shift, line.capStyle),
            format.line.width, ColorFromLibrary(format.line.color)};

    fmt.fillFormat = {type("fill_style.type", format.fill.type, fmt.fillFormat.type),
                      ColorFromLibrary(format.fill.color)};

    auto& font = fmt.fontFormat.colorFont;
    fmt.fontFormat.type = type("text_style.type", format.text.type, fmt.fontFormat.type);
    std::memcpy(font.face, format.text.face, sizeof(font.face));
    font.size = static_cast<uint8_t>(format.text.size);
    font.color = ColorFromLibrary(format.text.color);
    font.style = static_cast<uint8_t>(format.text.style);
    if (check(IsKnownWeight(format.text.weight), "text_style.weight", TracedWeight(format.text.weight)))
        font.weight = format.text.weight;
}

} // namespace vantu
