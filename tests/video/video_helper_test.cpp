/*
 * Runs blending and padded copies on pictures of a few pixels and compares whole buffers, so that
 * a stray write into row padding shows as well as a wrong pixel.
 */
#include "video/video_helper.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

using Bytes = std::vector<uint8_t>;

PictureView View(ColorSpace space, const Bytes& bytes, uint32_t ulWidth, uint32_t ulHeight)
{
    // Reports a literal whose length does not fit the picture, row padding included.
    EXPECT_EQ(bytes.size(), PictureView::ContiguousSize(space, ulWidth, ulHeight));
    return PictureView::Contiguous(space, bytes.data(), ulWidth, ulHeight);
}

TEST(VideoHelper, BlendsWithTruncatedTerms)
{
    const Bytes src{9, 9, 9, 0, 200, 100, 0, 255, 255, 255, 255, 128};
    Bytes canvas{50, 50, 50, 50, 50, 50, 0, 0, 0, 7, 7, 7};
    CVideoHelper::BlendBGRA_2_BGR24(View(ColorSpace::kBGRA, src, 3, 1), View(ColorSpace::kBGR24, canvas, 3, 1));
    // 200 * 255 / 256 truncates to 199 and 255 * 128 / 256 to 127, while alpha 0 leaves 50 as it
    // was. The sevens are padding: 9 bytes of pixels in a 12 byte row.
    EXPECT_EQ(canvas, (Bytes{50, 50, 50, 199, 99, 0, 127, 127, 127, 7, 7, 7}));
}

TEST(VideoHelper, PaddedCopiesRepeatTheEdges)
{
    const Bytes planar{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 20, 21};
    const Bytes paddedLuma{1, 2, 3, 4, 4, 4, 5, 6, 7, 8, 8, 8, 5, 6, 7, 8, 8, 8, 5, 6, 7, 8, 8, 8};
    const auto withLuma = [&](Bytes chroma) {
        chroma.insert(chroma.begin(), paddedLuma.begin(), paddedLuma.end());
        return chroma;
    };

    Bytes dst(36);
    CVideoHelper::PaddedCopy_I420(View(ColorSpace::kI420, planar, 4, 2), View(ColorSpace::kI420, dst, 6, 4), 2, 2);
    EXPECT_EQ(dst, withLuma({10, 11, 11, 10, 11, 11, 20, 21, 21, 20, 21, 21}));
    CVideoHelper::PaddedCopy_NV12(View(ColorSpace::kNV12, planar, 4, 2), View(ColorSpace::kNV12, dst, 6, 4), 2, 2);
    EXPECT_EQ(dst, withLuma({10, 11, 20, 21, 20, 21, 10, 11, 20, 21, 20, 21}));

    const Bytes uyvy{10, 1, 20, 2};
    dst.resize(16);
    CVideoHelper::PaddedCopy_YUYV(View(ColorSpace::kUYVY, uyvy, 2, 1), View(ColorSpace::kUYVY, dst, 4, 2), 2, 1);
    // The added pair holds the last luma, 2, twice under the chroma 10 and 20; it is no copy of
    // the pair 1, 2.
    EXPECT_EQ(dst, (Bytes{10, 1, 20, 2, 10, 2, 20, 2, 10, 1, 20, 2, 10, 2, 20, 2}));
}

} // namespace
} // namespace vantu
