#pragma once

#include "tov/h264/nal.h"

#include <array>
#include <optional>

namespace vantu::codec {

// The NAL unit that ends every picture of a layered stream. Such streams lose pictures by design, so their frame_num
// says nothing about loss; the tag lets the decoder see that a reference is missing before it decodes.
struct PictureTag
{
    uint16_t picId = 0;
    uint16_t refPicId = 0;
    uint8_t chain = 0; // sharing data codes each temporal layer as an H.264 stream of its own
    // Padding, up to 15 pixels, that H.264's cropping cannot express or the encoder could not do without.
    uint8_t padRight = 0;
    uint8_t padBottom = 0;
};

using PictureTagNal = std::array<uint8_t, 8>;

PictureTagNal WritePictureTag(const PictureTag& tag);
std::optional<PictureTag> ParsePictureTag(Nal nal);

} // namespace vantu::codec
