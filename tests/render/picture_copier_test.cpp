/*
 * Copies small pictures between raw layouts with the picture copier, decodes the destination bytes
 * to RGB and compares them with the source picture. Decode() reads those bytes itself instead of
 * asking the copier, so a mistake in a conversion cannot cancel itself out. The fixture keeps a
 * trace log beside the copier, because an unsupported route shows in the trace and not in the
 * return value.
 */
#include "render/common/picture_copier.h"
#include "render/support/image.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantu {
namespace {

using enum RawBufferType;

// Exactly as large as its picture, so that the sanitizers see any stray write.
struct Buffer
{
    Buffer(RawBufferType type, VantuSize size)
        : bytes(PictureView::ContiguousSize(ColorSpaceOf(type), size.width, size.height)),
          view(PictureView::Contiguous(ColorSpaceOf(type), bytes.data(), size.width, size.height))
    {}

    // The view points into these bytes, so they must be declared, and therefore built, before it.
    std::vector<uint8_t> bytes;
    PictureView view;
};

// Three-plane layouts are read as 4:2:0, since the default case halves both chroma coordinates.
// The tests here use 4:4:4 only as a source.
Image Decode(const PictureView& view)
{
    Image image({int32_t(view.ulWidth), int32_t(view.ulHeight)}, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* pRow = view.Row(0, y);
            // Two pixels share four bytes: x = 5 lies in pair 2, which starts at byte 8.
            const uint8_t* pPair = pRow + x / 2 * 4;
            const auto word = [&] { return pRow[2 * x] | pRow[2 * x + 1] << 8; };
            Rgb& pixel = image.At(x, y);
            switch (view.space) {
            // Only three bytes are taken, so the spare fourth byte never enters a comparison.
            case ColorSpace::kBGRA: std::memcpy(&pixel, pRow + 4 * x, 3); break;
            case ColorSpace::kBGR24: std::memcpy(&pixel, pRow + 3 * x, 3); break;
            case ColorSpace::kBGR555:
                // Five bits move to the top of each channel and the low three stay zero, so white
                // decodes as 0xF8F8F8. The tolerance of the route test has to cover that
                // difference of 7.
                pixel = (word() & 0x7C00) << 9 | (word() & 0x3E0) << 6 | (word() & 0x1F) << 3;
                break;
            case ColorSpace::kBGR565:
                pixel = (word() & 0xF800) << 8 | (word() & 0x7E0) << 5 | (word() & 0x1F) << 3;
                break;
            case ColorSpace::kYUYV: pixel = RgbOfYuv(pRow[2 * x], pPair[1], pPair[3]); break;
            case ColorSpace::kUYVY: pixel = RgbOfYuv(pRow[2 * x + 1], pPair[0], pPair[2]); break;
            case ColorSpace::kNV12:
                // U and V alternate in the second plane: x = 5 takes bytes 4 and 5.
                pixel = RgbOfYuv(pRow[x], view.Row(1, y / 2)[x & ~1], view.Row(1, y / 2)[x | 1]);
                break;
            default: pixel = RgbOfYuv(pRow[x], view.Row(1, y / 2)[x / 2], view.Row(2, y / 2)[x / 2]);
            }
        }
    }
    return image;
}

class PictureCopier : public testing::Test
{
protected:
    // The region as it arrives in a buffer of that type.
    Image Copy(const RawDesc& raw, RawBufferType bufferType)
    {
        // The buffer may be larger than the region. The placement says where the region lies in
        // it, and the crop at the end cuts it out again.
        const EvenSize even = GetEvenSize(raw.region, raw.type);
        const Buffer buffer(bufferType, even.size);
        const VantuRect whole = raw.WholeRegion();
        EXPECT_TRUE(m_copier.BltDirtyRects(raw, {&whole, 1}, bufferType, buffer.view));
        return Decode(buffer.view).Cropped(even.placement);
    }

    CTraceLog m_log;
    CCscHelper m_cscHelper{{this, "Owner"}};
    const CPictureCopier m_copier{&m_cscHelper, this};
};

TEST_F(PictureCopier, EveryRouteKeepsThePictureUpright)
{
    // Only the last route starts at an even position. The 46 pairs of layouts, each top-down and
    // bottom-up, make 92 copies.
    const struct
    {
        std::vector<RawBufferType> from;
        std::vector<RawBufferType> to;
        VantuRect region;
    } routes[] = {
        {{kX8R8G8B8, kR8G8B8, kI420, kYV12, kYUY2, kUYVY, kNV12, kI444},
         {kX8R8G8B8, kR8G8B8, kR5G6B5, kX1R5G5B5},
         {1, 1, 27, 9}},
        {{kI420, kYV12}, {kI420, kNV12, kYUY2, kUYVY}, {3, 1, 26, 10}},
        {{kYUY2, kUYVY}, {kYUY2, kUYVY}, {3, 1, 26, 10}},
        {{kNV12}, {kNV12}, {3, 1, 26, 10}},
        {{kI444}, {kI420}, {2, 2, 26, 8}},
    };
    const Image picture = Image::Bars({30, 12});
    for (const auto& route : routes) {
        for (const RawBufferType from : route.from) {
            for (const bool bBottomUp : {false, true}) {
                const CRawImage source(picture, from, bBottomUp);
                RawDesc raw = source.Desc();
                raw.region = route.region;
                for (const RawBufferType to : route.to) {
                    EXPECT_EQ(Difference(Copy(raw, to), picture.Cropped(route.region), {.nChannel = 9}), "")
                        << int(from) << " to " << int(to) << ", bottom-up " << bBottomUp;
                }
            }
        }
    }
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(PictureCopier, SpareBitsAreSet)
{
    // Black leaves the colour bits zero, so the high byte of a 16-bit pixel shows the spare bit
    // alone, 0x80.
    const CRawImage black(Image({5, 1}, 0), kR8G8B8);
    const Buffer wide(kX8R8G8B8, {5, 1}), narrow(kX1R5G5B5, {5, 1});
    EXPECT_TRUE(m_copier.Blt(black.Desc(), {{}, {}, {5, 1}}, wide.view));
    EXPECT_TRUE(m_copier.Blt(black.Desc(), {{}, {}, {5, 1}}, narrow.view));
    for (size_t x = 0; x < 5; ++x) {
        EXPECT_EQ(wide.bytes[4 * x + 3], 0xFF);
        EXPECT_EQ(narrow.bytes[2 * x + 1], 0x80);
    }
}

TEST_F(PictureCopier, PackedPictureOfOddHeightRepeatsItsLastRow)
{
    for (const int32_t lHeight : {1, 5}) {
        const Image picture = Image::GreyNoise({6, lHeight});
        const CRawImage source(picture, kYUY2);
        for (const RawBufferType to : {kX8R8G8B8, kUYVY}) {
            const Buffer buffer(to, {6, lHeight + 1});
            EXPECT_TRUE(
                m_copier.Blt(source.Desc(), PlaceDirtyRect(source.Desc(), {0, 0, 6, lHeight}, to), buffer.view));
            // Scaled() merely supplies a canvas of the right size, as the two draws cover all of
            // it. With a height of 5, rows 0 to 4 are the picture and row 5 repeats row 4.
            const Image expected = picture.Scaled({6, lHeight + 1})
                                       .Draw({0, 0, 6, lHeight}, picture)
                                       .Draw({0, lHeight, 6, 1}, picture.Cropped({0, lHeight - 1, 6, 1}));
            EXPECT_EQ(Difference(Decode(buffer.view), expected, {}), "");
        }
    }
}

TEST_F(PictureCopier, PaddingRepeatsTheEdges)
{
    const Image picture = Image::GreyNoise({4, 4});
    Image expected({6, 6}, 0);
    // i = 10 is column 4 of row 1, just outside the picture, and so takes the pixel at (3, 1).
    for (int i = 0; i < 36; ++i)
        expected.At(i % 6, i / 6) = picture.At(std::min(i % 6, 3), std::min(i / 6, 3));

    for (const RawBufferType type : {kI420, kNV12, kYUY2, kUYVY}) {
        const CRawImage source(picture, type);
        const Buffer buffer(type, {6, 6});
        EXPECT_TRUE(m_copier.BltPadded(source.Desc(), {{}, {}, {4, 4}}, buffer.view, {2, 2}));
        EXPECT_EQ(Difference(Decode(buffer.view), expected, {}), "") << int(type);
    }
}

TEST_F(PictureCopier, UnsupportedRouteCopiesNothing)
{
    const CRawImage source(Image({2, 2}, kRed), kNV12);
    const Buffer buffer(kYUY2, {2, 2});
    // The result is true even so. The 2 * 2 * 2 bytes keep the zeros that the vector gave them.
    EXPECT_TRUE(m_copier.Blt(source.Desc(), {{}, {}, {2, 2}}, buffer.view));
    EXPECT_EQ(buffer.bytes, std::vector<uint8_t>(8));
    EXPECT_TRUE(m_log.Has("CRenderObjectBaseImp::Blt_To_YUY2() unsupported source type! type = 8."));
}

#ifdef _WIN32
TEST_F(PictureCopier, FaultIsReported)
{
    RawDesc raw = CRawImage(Image({2, 2}, kRed), kYV12).Desc();
    // Reading through null raises an access violation, which has to come back as false and a
    // trace. Catching it relies on Windows exception handling.
    raw.pData = nullptr;
    EXPECT_FALSE(m_copier.Blt(raw, {{}, {}, {2, 2}}, Buffer(kI420, {2, 2}).view));
    EXPECT_TRUE(m_log.Has(
        "Blt_To_YUV420Planar() CRenderObjectHelper::YUV420Planar_2_YUV420Planar_Safe (from YV12) occur an exception!"));
}
#endif

} // namespace
} // namespace vantu
