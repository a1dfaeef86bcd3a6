// Without an input a capture card does not fall silent, but sends a picture of its own. These recognise such pictures.
#pragma once

#include <cstdint>

#include "video/picture_view.h"

namespace vantu {

// Two black YUY2 pixels, read as a little-endian word.
inline constexpr uint32_t kBlackYuy2Word = 0x80108010;

// Whether all the words of a YUY2 picture, taken together up to the end of each line, have the bits of the given word
// or of black and no others.
bool IsBlank(const PictureView& picture, uint32_t ulNoSignalWord);

// Whether a YUY2 picture shows the eight standard colour bars.
bool ShowsColourBars(const PictureView& picture);

} // namespace vantu
