#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <vector>

namespace vantu {

// A picture of the test scene with finely patterned colour, in which a misplaced chroma sample shows.
std::vector<uint8_t> MakeJpeg(uint32_t ulWidth, uint32_t ulHeight, int nSubsampling, uint32_t ulNumber = 0);

// The library's own planes, with each chroma sample taken from the top left of its block of four pixels.
std::vector<uint8_t> ReferenceI420(const std::vector<uint8_t>& jpeg);

} // namespace vantu
