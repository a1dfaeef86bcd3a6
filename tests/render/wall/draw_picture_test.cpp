// What the Direct3D draw pictures keep of a picture in their textures, and what they show of it.
#include "render/common/placement.h"
#include "render/renderer_fixture.h"
#include "windows/draw_direct3d/draw_ctx_d3d11.h"
#include "windows/draw_direct3d/draw_ctx_d3d9.h"

#include <cstring>

namespace vantu {
namespace {

class DrawPictures : public DrawingTest, public testing::WithParamInterface<BackEnd>
{
protected:
    DrawPictures()
    {
        Choose(GetParam());
        const auto create = GetParam() == BackEnd::kDirect3D9     ? CDrawCtx_D3d9::CreateInstance
                            : GetParam() == BackEnd::kDirect3D9Ex ? CDrawCtx_D3d9Ex::CreateInstance
                                                                  : CDrawCtx_D3d11::CreateInstance;
        // An expectation, because gtest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(create(m_window.Handle(), kWholeWindow, m_pContext.Put()), kOk);
    }

    ~DrawPictures() override
    {
        // The callback holds a picture and uses the context. Clearing it first releases that
        // picture while the context still exists.
        m_window.onPaint = nullptr;
        m_pContext.Reset();
    }

    // Shows the picture alone, on black, until the test ends.
    void Show(const RefPtr<IDrawPicture>& pPicture, const DrawPicPlacement& placement)
    {
        pPicture->UpdateVertex(placement);
        // The picture is captured by value, so it lives on for later paints after the caller has
        // dropped its reference. The next Show replaces the callback and with it the picture.
        m_window.onPaint = [this, pPicture] {
            m_pContext->DrawBegin();
            pPicture->Draw();
            m_pContext->DrawEnd();
        };
        // Draws at once instead of waiting for a WM_PAINT. Paints that come later, such as those
        // that Shows asks for, repeat the same drawing.
        m_window.onPaint();
    }

    RefPtr<IDrawContext> m_pContext;
};

int PixelBytesOf(RawBufferType type)
{
    switch (type) {
    case RawBufferType::kX8R8G8B8: return 4;
    case RawBufferType::kR8G8B8: return 3;
    case RawBufferType::kYUY2:
    case RawBufferType::kUYVY: return 2;
    // The planar formats, whose first plane has one byte of luma per pixel.
    default: return 1;
    }
}

// Whether the first texel of the first plane is the pixel at rect's corner, and so on over rect. An RGB picture's
// texels have four bytes, of which B, G and R are compared.
testing::AssertionResult Holds(const WrittenTexture& texture, const RawDesc& raw, const VantuRect& rect)
{
    const PictureView picture = raw.View();
    const bool bRgb = raw.type == RawBufferType::kX8R8G8B8 || raw.type == RawBufferType::kR8G8B8;
    const int nPixel = PixelBytesOf(raw.type);
    const int nTexel = bRgb ? 4 : nPixel;
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            // Pixels and texels advance by different steps: a 24-bit picture moves three bytes and
            // its texture four. The comparison stops before the fourth.
            const uint8_t* pPixel = picture.Row(0, uint32_t(rect.y + y)) + (rect.x + x) * nPixel;
            if (std::memcmp(pPixel, texture.Row(y) + x * nTexel, bRgb ? 3 : nPixel) != 0)
                return testing::AssertionFailure()
                       << "texel (" << x << "," << y << ") is not pixel (" << rect.x + x << "," << rect.y + y << ")";
        }
    }
    return testing::AssertionSuccess();
}

// Only the formats with subsampled chroma are widened, and packed 4:2:2 only across: it has chroma on every row.
TEST_P(DrawPictures, TexturesHoldTheValidRectangleWidenedToWholeChromaSamples)
{
    using enum DrawPicFormat;
    constexpr VantuRect kValid{5, 3, 10, 7};
    constexpr VantuRect kAsItIs = kValid;
    // The valid rectangle spans x 5 to 15 and y 3 to 10, with exclusive ends. Chroma samples cover
    // two pixels, so the edges move out to even numbers: x 4 to 16 and y 2 to 10, which is 12 x 8.
    // Across only, the rows stay 3 to 10.
    constexpr VantuRect kBothWays{4, 2, 12, 8};
    constexpr VantuRect kAcross{4, 3, 12, 7};
    const struct
    {
        DrawPicFormat format;
        VantuRect held;
    } kCases[] = {
        {kBGRX, kAsItIs},   {kBGR24, kAsItIs}, {kBGR24VFlip, kAsItIs}, {kBGRA, kAsItIs},   {kI420, kBothWays},
        {kYV12, kBothWays}, {kYUY2, kAcross},  {kUYVY, kAcross},       {kNV12, kBothWays},
    };
    const Image noise = Image::GreyNoise({640, 480});
    const VantuRect place{20, 30, kValid.width, kValid.height};
    for (const auto& [format, held] : kCases) {
        SCOPED_TRACE(testing::Message() << "format " << int(format));
        const DrawPicDesc desc{format, noise.Size(), kValid, format != kBGRA};
        const CRawImage picture(noise, desc.Raw().type, format == kBGR24VFlip);
        // The sizes looked for below must come from this format and not from an earlier one that
        // had the same.
        m_log.Clear();
        RefPtr<IDrawPicture> pPicture;
        ASSERT_EQ(m_pContext->CreateDrawPicture(desc, pPicture.Put()), kOk);
        // Switched on after the picture has been created, so that the first texture recorded is
        // one that UpdateData wrote.
        m_direct3d.KeepWrittenTextures();
        pPicture->UpdateData(picture.Bytes().data());

        const std::vector<WrittenTexture> written = m_direct3d.TakeWrittenTextures();
        // Fatal, because the first element is used next.
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written[0].size, SizeOf(held)) << written[0].size.width << " x " << written[0].size.height;
        EXPECT_TRUE(Holds(written[0], desc.Raw(picture.Bytes().data()), held));
        if (GetParam() != BackEnd::kDirect3D11) {
            // Both pairs are the same, so the texture must be exactly as large as what it holds,
            // with no rounding up.
            const std::string strSizes = (testing::Message() << "wh(" << held.width << "," << held.height << "), whtex("
                                                             << held.width << "," << held.height << ").")
                                             .GetString();
            EXPECT_TRUE(m_log.Has(strSizes)) << strSizes;
        }

        // The source is relative to the valid rectangle and not to the texture. For I420 the
        // texture begins one column and one row earlier, and the picture has to skip them. Source
        // and destination have the same size, so the noise is compared without filtering.
        Show(pPicture, {.source = {0, 0, kValid.width, kValid.height}, .destination = place});
        EXPECT_TRUE(Shows(Image(kWindowSize, 0).Draw(place, noise.Cropped(kValid))));
    }
}

// The constructor takes any back end other than the two of Direct3D 9 for Direct3D 11, so GDI must
// not be listed.
INSTANTIATE_TEST_SUITE_P(, DrawPictures,
                         testing::Values(BackEnd::kDirect3D9, BackEnd::kDirect3D9Ex, BackEnd::kDirect3D11),
                         NameOfParam);

} // namespace
} // namespace vantu
