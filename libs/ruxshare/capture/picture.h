#pragma once

#include "ruxshare/ruxshare.h"

#include <memory>
#include <new>

namespace vantu::rux {

constexpr int32_t kArgbPixelBytes = 4;

// The size is even; rows are not padded.
struct PictureFormat
{
    rux_pixel_format pixels = pf_argb32;
    VantuSize size{};
    VantuRect rcValid{};

    bool operator==(const PictureFormat&) const = default;

    size_t PixelCount() const { return static_cast<size_t>(size.width) * static_cast<size_t>(size.height); }
    size_t Bytes() const { return pixels == pf_i420 ? PixelCount() * 3 / 2 : PixelCount() * kArgbPixelBytes; }
    // Where the chroma planes of I420 begin.
    size_t OffsetU() const { return PixelCount(); }
    size_t OffsetV() const { return PixelCount() + PixelCount() / 4; }
};

// Pixels that someone else owns.
struct Picture
{
    PictureFormat format;
    const uint8_t* pData = nullptr;
};

// Without memory, pData is null.
struct PictureBuffer
{
    PictureBuffer() = default;
    explicit PictureBuffer(const PictureFormat& newFormat)
        : format(newFormat), pData(new (std::nothrow) uint8_t[newFormat.Bytes()])
    {}

    Picture View() const { return {format, pData.get()}; }

    PictureFormat format;
    std::unique_ptr<uint8_t[]> pData;
};

using PicturePtr = std::shared_ptr<const PictureBuffer>;

} // namespace vantu::rux
