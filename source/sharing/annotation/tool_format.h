// A tool's format as the host has it and as the library has it.
#pragma once

#include "core/trace.h"
#include "ruxshare/ruxshare.h"
#include "vantu/sharing_annotation.h"

namespace vantu {

struct LibraryToolFormat
{
    rux_line_style line;
    rux_fill_style fill;
    rux_text_style text;
};

float AlphaToLibrary(uint8_t ucAlpha);
uint8_t AlphaFromLibrary(float fAlpha);

// A field out of range is traced and left 0.
LibraryToolFormat ToolFormatToLibrary(const TraceSite& site, const ASAnnoToolFormat& fmt);
// An unknown value is traced and leaves the host's field as it is.
void ToolFormatFromLibrary(const TraceSite& site, const LibraryToolFormat& format, ASAnnoToolFormat& fmt);

} // namespace vantu
