// Frames, sharing data and work buffers as picture views.
#pragma once

#include "core/frames/frame_check.h"
#include "core/memory/aligned_mem.h"
#include "video/picture_view.h"

namespace vantu {

// The whole picture, top row first and with U before V whatever the type's order in memory. Nothing for a type without
// a fixed layout.
std::optional<PictureView> PictureOf(const VideoFormat& format, const uint8_t* pData);
std::optional<PictureView> PictureOf(const ASFormat& format, const uint8_t* pData);

// The part of a frame that holds content.
std::optional<PictureView> ContentOf(const FrameView& frame);

inline PictureView Crop(const PictureView& picture, const VideoRegion& region)
{
    return picture.Crop(region.ulX, region.ulY, region.ulWidth, region.ulHeight);
}

inline VideoSize SizeOf(const PictureView& picture)
{
    return {picture.ulWidth, picture.ulHeight};
}

// A contiguous picture in a buffer that only grows; the padding of its rows is zero. Traces when memory runs out.
std::optional<PictureView> ReservePicture(const TraceSite& site, CHeapMem& buffer, ColorSpace space, VideoSize size);

// Blackens an I420 picture to the right of and below its content, so that padding never shows what the memory held.
void FillMarginsBlack(const PictureView& picture, VideoSize content);

} // namespace vantu
