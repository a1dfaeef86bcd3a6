/*
 * Checks where planes are located in memory and which frames are refused before anyone reads them.
 * The layout test compares byte offsets worked out by hand. The two check tests run tables in
 * which a null trace means the frame is accepted, and otherwise both the refusal and its trace are
 * required. Each case has a trace log of its own, so an earlier message cannot satisfy a later
 * case.
 */
#include "core/frames/sharing_frame.h"
#include "support/frames.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

constexpr TraceSite kSite{nullptr, "CFoo", "Receive"};

TEST(PixelLayout, LocatesTheTopLeftOfARegionInEveryKindOfLayout)
{
    struct Case
    {
        VideoType videotype;
        uint64_t ullSize;
        std::vector<ptrdiff_t> offsets;
        int32_t nFirstPitch;
    };
    // For I420 at 6 by 4, pixel (2, 2) lies at 2 * 6 + 2 = 14 and its U sample at 24 + 3 + 1 = 28.
    // BGR24 rows are padded from 18 to 20 bytes, giving 2 * 20 + 6 = 46. Flipped, row 2 is stored
    // second, at 20 + 6 = 26, and the pitch is negative.
    const Case cases[] = {
        {vtI420, 36, {14, 28, 34}, 6}, {vtYV12, 36, {14, 34, 28}, 6}, {vtNV21, 36, {14, 32}, 6}, {vtUYVY, 48, {28}, 12},
        {vtBGR24, 80, {46}, 20},       {vtRGB24VFlip, 80, {26}, -20}, {vtBGRA, 96, {56}, 24},
    };
    const uint8_t picture[96] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.videotype);
        EXPECT_EQ(PictureSize(VideoFormat{c.videotype, 6, 4}), c.ullSize);
        const auto planes = LocatePlanes(*LayoutOf(c.videotype), picture, 6, 4, 2, 2);
        for (size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(planes.data[i] - picture, c.offsets[i]);
        EXPECT_EQ(planes.pitch[0], c.nFirstPitch);
    }
    // Here 2^31 * 2^31 * 4 is 2^64, which a plain 64-bit product would wrap to 0, so the size has
    // to stay large in some other way.
    EXPECT_GT(PictureSize(VideoFormat{vtBGRA, 0x80000000, 0x80000000}), UINT32_MAX);
}

TEST(FrameCheck, RefusesWhatCannotBeReadSafely)
{
    struct Case
    {
        VideoFormat format;
        VideoRegion region;
        const char* szTrace;
    };
    // An 8 by 8 I420 picture fills 96 bytes, so 8 by 10 claims too much with 120, while YUY2 at 8
    // by 5 fits with 80. A top of 2 plus a height of 4294967294 wraps to 0 in 32 bits and must
    // still be refused. Odd rows are wrong for I420 but fine for YUY2, which halves chroma only
    // across.
    const Case cases[] = {
        {{vtI420, 8, 8}, {0, 0, 0, 0}, nullptr},
        {{vtYUY2, 8, 5}, {2, 1, 4, 3}, nullptr},
        {{vtI420, 8, 10}, {}, "pData = 0x"},
        {{vtI420, 0, 8}, {}, "fmt.ulWidth = 0,fmt.ulHeight = 8."},
        {{vtI420, 8, 8}, {6, 0, 4, 4}, "rgn = (6,0)(4,4)."},
        {{vtI420, 8, 8}, {0, 2, 4, UINT32_MAX - 1}, "rgn = (0,2)(4,4294967294)."},
        {{vtI420, 8, 8}, {0, 1, 4, 4}, "the valid region of yuv(I420 YV12 NV12) data"},
        {{vtYUY2, 7, 4}, {}, "the size of yuv(YUY2 UYVY) data"},
        {{vtMJPG, 8, 8}, {}, "unknown videotype 13."},
        {{VideoType{33}, 8, 8}, {}, "unknown videotype 33."},
    };
    for (const Case& c : cases) {
        const CTraceLog log;
        const auto pFrame = MakeFrame({vtI420, 8, 8});
        // Changes only what the frame says about itself, while the memory stays that of the 8 by 8
        // picture.
        pFrame->SetVideoFormat(&c.format);
        pFrame->SetValidRegion(&c.region);
        EXPECT_EQ(CheckFrame(kSite, pFrame.Get(), {{vtI420, vtYUY2}, "unknown"}).has_value(), !c.szTrace);
        EXPECT_TRUE(!c.szTrace || log.Has(c.szTrace)) << log.Errors();
    }
}

TEST(SharingFrameCheck, RefusesWhatCannotBeReadSafely)
{
    struct Case
    {
        ASFormat format;
        ASRgn valid;
        const char* szTrace;
    };
    // The buffer holds 3 * 3 * 4 = 36 bytes, so a width of 4 would need 48. An empty region is
    // refused here, unlike the zero region that the video frame check accepts.
    const Case cases[] = {
        {{atBGR32, 3, 3}, {1, 1, 2, 2}, nullptr},
        {{atBGR32, 4, 3}, {0, 0, 4, 3}, "ulDataLen = 36."},
        {{atBGR32, 3, 3}, {3, 0, 1, 1}, "rgnValid = (3,0)(1,1)."},
        {{atBGR32, 3, 3}, {0, 0, 0, 1}, "rgnValid = (0,0)(0,1)."},
        {{atI420, 3, 2}, {0, 0, 2, 2}, "the size of yuv(I420) data"},
        {{atRGB32, 3, 3}, {0, 0, 3, 3}, "atRGB32 and atRGB32VFlip are not implemented."},
        {{atI444, 3, 3}, {0, 0, 3, 3}, "unknown astype 6."},
    };
    const uint8_t pixels[36] = {};
    for (const Case& c : cases) {
        const CTraceLog log;
        EXPECT_EQ(
            CheckSharingFrame(kSite, {.data = pixels, .format = c.format, .rgnValid = c.valid}, {atI420, atBGR32}),
            !c.szTrace);
        EXPECT_TRUE(!c.szTrace || log.Has(c.szTrace)) << log.Errors();
    }
}

} // namespace
} // namespace vantu
