/*
 * Feeds raw pictures into a data share and checks what a connected view shows, or which error
 * comes back. Feed reaches the external source interface of the capturer, and a feed succeeds just
 * while Share has kShareData running. Pictures travel on to the view in their own time, so the
 * tests wait with Becomes before they compare. Refusals are told apart by the text in the log.
 */
#include "screen/screen_fixture.h"

namespace vantu {
namespace {

using Source = IASCapturer_ExternalSource;
using RgbFeed = KvResult (Source::*)(const uint8_t*, uint32_t, int32_t, const ASSize*, const ASRgn*);

class FeedTest : public ScreenTest
{
protected:
    Source& Feed() { return Capturer<Source>(); }
};

TEST_F(FeedTest, AllFiveFormatsReachAView)
{
    struct Format
    {
        RgbFeed feed;
        int nPixelBytes;
        // Takes channels of 8 bits and returns the pixel in the low bytes: for 565, (255, 128, 64)
        // becomes 31 << 11 | 32 << 5 | 8 = 0xFC08. Alpha bits stay zero, and the picture must show
        // all the same.
        uint32_t (*pack)(uint32_t r, uint32_t g, uint32_t b);
    };
    const Format formats[] = {
        {&Source::FeedASData_RGBA8888, 4, [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }},
        {&Source::FeedASData_BGRA8888, 4, [](uint32_t r, uint32_t g, uint32_t b) { return b | g << 8 | r << 16; }},
        {&Source::FeedASData_RGB565, 2,
         [](uint32_t r, uint32_t g, uint32_t b) { return r >> 3 << 11 | g >> 2 << 5 | b >> 3; }},
        {&Source::FeedASData_RGBA4444, 2,
         [](uint32_t r, uint32_t g, uint32_t b) { return r >> 4 << 12 | g >> 4 << 8 | b >> 4 << 4; }},
    };
    ConnectView();
    Share({.st = kShareData});

    // An odd size is cut to an even one, and the valid region with it.
    Image image = Image::Bars({61, 41});
    const ASSize size{61, 41};
    const ASRgn rgnValid{4, 2, 57, 39};
    for (const Format& format : formats) {
        // If the picture stayed the same, Becomes could succeed on the frame of the previous
        // format.
        image = image.Mirrored(&format == formats + 2, true);
        // Rows are 64 pixels apart though 61 are used, so a reader that ignores the stride would
        // shear the picture.
        const int nStride = 64 * format.nPixelBytes;
        std::vector<uint8_t> bytes(nStride * 41);
        for (int i = 0; i < 61 * 41; ++i) {
            const Rgb rgb = image.pixels[i];
            const uint32_t ulPixel = format.pack(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
            // Copies the low bytes of the pixel, which relies on a little-endian machine. With 4
            // bytes per pixel, i = 62 is row 1, column 1, at offset 256 + 4 = 260.
            std::memcpy(&bytes[i / 61 * nStride + i % 61 * format.nPixelBytes], &ulPixel, format.nPixelBytes);
        }
        EXPECT_EQ((Feed().*format.feed)(bytes.data(), nStride * 41, nStride, &size, &rgnValid), kOk);
        // The size 61 by 41 becomes 60 by 40, and the region from {4, 2} keeps 60 - 4 = 56 by 40 -
        // 2 = 38 pixels.
        EXPECT_TRUE(Becomes([&] { return Snapshot(); }, image.Cropped({4, 2, 56, 38}), {20, 2})) << &format - formats;
    }

    const CRawImage yuv(Image::Bars({60, 40}), RawBufferType::kI420);
    const ASSize even{60, 40};
    // An odd corner and odd extents inside an even picture are kept exactly, even though chroma
    // samples cover two pixels each way.
    const ASRgn odd{3, 1, 51, 37};
    EXPECT_EQ(Feed().FeedASData_I420(yuv.Bytes().data(), 3600, &even, &odd), kOk);
    EXPECT_TRUE(Becomes([&] { return Snapshot(); }, Image::Bars({60, 40}).Cropped({3, 1, 51, 37}), {4, 2}));
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(FeedTest, ANegativeStrideReadsTheRowsUpwards)
{
    constexpr int kStride = 60 * sizeof(Rgb);
    const Image image = Image::Bars({60, 40});
    const Image bottomUp = image.Mirrored(true, false);
    // The pointer names the row that is read first, here the last in memory, while the length
    // counts the whole block: 40 rows of 240 bytes, so 9599 is one too few.
    const auto* const pTopRow = reinterpret_cast<const uint8_t*>(bottomUp.pixels.data()) + 39 * kStride;
    const ASSize size{60, 40};
    const ASRgn whole{0, 0, 60, 40};
    ConnectView();
    Share({.st = kShareData});

    EXPECT_EQ(Feed().FeedASData_BGRA8888(pTopRow, 40 * kStride - 1, -kStride, &size, &whole), kInvalidArgument);
    EXPECT_EQ(Feed().FeedASData_BGRA8888(pTopRow, 40 * kStride, -kStride, &size, &whole), kOk);
    EXPECT_TRUE(Becomes([&] { return Snapshot(); }, image, {20, 2}));
}

TEST_F(FeedTest, RefusesFramesThatTheDataDoNotHold)
{
    struct Case
    {
        uint32_t ulLen;
        int32_t lStride; // 0: I420.
        ASSize size;
        ASRgn rgn;
        const char* szTrace;
    };
    // An 8 by 8 picture needs 96 bytes as I420. Widths are judged after being cut to even: 1
    // becomes 0, and 7 becomes 6, which leaves nothing of a region starting at 6. In the last case
    // 254 bytes would cover 8 strides of 28, but a row of 8 pixels takes 32.
    const Case cases[] = {
        {0, 0, {8, 8}, {0, 0, 8, 8}, "FeedASData_I420() NULL == pData || 0 == ulDataLen!"},
        {96, 0, {0, 8}, {0, 0, 8, 8}, "invalid argument. size.cx = 0,size.cy = 8."},
        {96, 0, {8, 8}, {0, 0, 0, 8}, "size.cx = 8,size.cy = 8,rgnValid = (0,0)(0,8)."},
        {96, 0, {8, 8}, {2, 0, 8, 8}, "rgnValid = (2,0)(8,8)."},
        {95, 0, {8, 8}, {0, 0, 8, 8}, "the data do not hold the picture. ulDataLen = 95."},
        {256, 32, {1, 8}, {0, 0, 1, 8}, "FeedASData_BGRA8888() invalid argument. size.cx = 1,size.cy = 8."},
        {256, 32, {7, 8}, {6, 0, 1, 8}, "rgnValid = (6,0)(1,8)."},
        {255, 32, {8, 8}, {0, 0, 8, 8}, "ulDataLen = 255."},
        {254, 28, {8, 8}, {0, 0, 8, 8}, "ulDataLen = 254."},
    };
    const uint8_t bytes[256] = {};
    Share({.st = kShareData});
    for (const Case& c : cases) {
        m_log.Clear();
        EXPECT_EQ(c.lStride ? Feed().FeedASData_BGRA8888(bytes, c.ulLen, c.lStride, &c.size, &c.rgn)
                            : Feed().FeedASData_I420(bytes, c.ulLen, &c.size, &c.rgn),
                  kInvalidArgument);
        EXPECT_NE(m_log.Errors().find(c.szTrace), std::string::npos) << c.szTrace;
    }
}

TEST_F(FeedTest, WorksOnlyWhileDataIsShared)
{
    // One byte more than the picture needs, so that feeding 97 bytes stays within the array.
    const uint8_t bytes[97] = {};
    const auto feed = [&](uint32_t ulLen = 96) {
        const ASSize size{8, 8};
        const ASRgn rgn{0, 0, 8, 8};
        return Feed().FeedASData_I420(bytes, ulLen, &size, &rgn);
    };
    EXPECT_EQ(feed(), kFailed);
    EXPECT_TRUE(m_log.Has("CASCapturer::FeedASData_2_I420() NULL == m_pruxsharingdata!"));

    Share({.st = kShareData});
    EXPECT_EQ(feed(), kOk);
    Share({.st = kShareData});
    EXPECT_TRUE(m_log.Has("m_pruxsharingdata already exist!"));
    // Too much data passes the argument check and fails later, in the copy, hence kFailed and not
    // kInvalidArgument.
    EXPECT_EQ(feed(97), kFailed);
    EXPECT_TRUE(m_log.Has("copyproc() len < ulDataLen! len = 96,ulDataLen = 97"));

    // Sharing something else ends the data share, so feeding fails until data are shared anew.
    Share({.st = kShareFrame, .rgnFrame = {0, 0, 8, 8}});
    EXPECT_EQ(feed(), kFailed);
    Share({.st = kShareData});
    EXPECT_EQ(feed(), kOk) << "the new object is told the format again";
    Capturer().Stop();
    EXPECT_EQ(feed(), kFailed);
}

} // namespace
} // namespace vantu
