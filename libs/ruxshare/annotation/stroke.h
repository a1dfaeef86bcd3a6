#pragma once

#include "vantu/sharing_annotation.h"

#include <memory>
#include <string>
#include <vector>

namespace vantu::rux {

enum FontStyle : uint8_t
{
    kFontItalic = 1,
    kFontUnderline = 2,
    kFontStrikeout = 4,
    kFontBold = 8,
};

// One thing drawn, in logical coordinates. Colours are 0xAARRGGBB; a transparent one draws nothing.
struct Stroke
{
    static constexpr size_t kMaxPoints = 4096;
    static constexpr size_t kMaxTextLength = 1024;
    static constexpr size_t kMaxFaceLength = 255;
    static constexpr uint32_t kPointerId = 0; // So that each user has one pointer.

    uint32_t ulUserId = 0;
    uint32_t ulId = 0;              // Among the user's strokes.
    ASAnnoTool tool = kAnnoToolPen; // One of the first nine, but not the eraser.

    uint32_t ulLineColour = 0;
    uint16_t usLineStyle = 0; // As in rux_line_style.
    uint8_t ucLineWidth = 1;
    uint32_t ulFillColour = 0;
    uint32_t ulTextColour = 0;
    uint8_t ucFontSize = 1;
    uint8_t ucFontStyle = 0;
    std::string strFace;

    std::u16string strText;         // The text, or the name beside a pointer.
    std::vector<VantuPoint> points; // The path; for a shape its two ends; for text and pointer the place. Never empty.

    bool operator==(const Stroke&) const = default;

    // Whether an eraser at the point takes the stroke.
    bool Touches(const VantuPoint& point) const;
};

using StrokePtr = std::shared_ptr<const Stroke>;

} // namespace vantu::rux
