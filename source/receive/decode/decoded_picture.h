#pragma once

#include "core/ref_ptr.h"
#include "vantu/sharing_data.h"

#include <span>

namespace vantu {

struct DecodedPicture
{
    VideoRegion rgnValid{};

    // Camera video: a frame of the allocator.
    RefPtr<IVideoFrame> pFrame;

    // A shared screen: pixels and quantisers that belong to the decoder and last until its next picture.
    uint32_t ulId = 0;
    ASFormat format{};
    std::span<const uint8_t> pixels;
    const uint8_t* pQpInfo = nullptr;
    uint32_t ulQPInfoSize = 0; // in macroblocks
};

} // namespace vantu
