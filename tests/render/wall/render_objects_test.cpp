#include "core/memory/simple_buffer_pool.h"
#include "render/model/render_context.h"
#include "render/wall/recording_draw_context.h"
#include "support/frames.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

constexpr VantuRect kArea{0, 0, 400, 400};

class RenderObjects : public testing::Test
{
protected:
    RenderObjects() { EXPECT_EQ(m_pContext->CreateRenderFrame(m_pRenderFrame.Put()), kOk); }

    // What preparing the frame asks of the draw layer.
    std::string Prepare(const RefPtr<IVideoFrame>& pFrame, RenderAspectRatioMode aspect = kAspectStretch,
                        Mirroring mirroring = {}, uint32_t ulFlags = 0)
    {
        const KvResult result = m_pRenderFrame->Prepare(pFrame.Get(), {.ulFlags = ulFlags}, aspect, mirroring, kArea);
        return m_pDraw->TakeCalls() + (result == kOk ? "" : result == kFailed ? "failed" : "?");
    }

    CTraceLog m_log;
    const RefPtr<CRecordingDrawContext> m_pDraw = MakeComponent<CRecordingDrawContext>();
    const RefPtr<CRenderContext> m_pContext = MakeComponent<CRenderContext>(m_pDraw);
    RefPtr<IRenderFrame> m_pRenderFrame;
};

TEST_F(RenderObjects, FrameDoesTheLeastWork)
{
    const RefPtr<IVideoFrame> pFirst = MakeFrame({vtI420, 64, 36});
    const RefPtr<IVideoFrame> pSecond = MakeFrame({vtI420, 64, 36});
    EXPECT_EQ(Prepare(pFirst, kAspectStretch, {}, kFrameCubicUpscale), "create flag data vertex ");
    EXPECT_EQ(Prepare(pFirst), "");
    EXPECT_EQ(Prepare(pFirst, kAspectStretch, {.bYAxis = true}), "vertex ");
    EXPECT_EQ(Prepare(pSecond, kAspectStretch, {.bYAxis = true}, kFrameRepeated), "data ");
    EXPECT_EQ(OtherReferences(pFirst), 0U);

    // An empty region is the whole picture.
    const VideoRegion whole{0, 0, 64, 36}, shifted{1, 0, 63, 36};
    pFirst->SetValidRegion(&whole);
    EXPECT_EQ(Prepare(pFirst), "data vertex ");
    pSecond->SetValidRegion(&shifted);
    EXPECT_EQ(Prepare(pSecond), "create data vertex ");

    EXPECT_EQ(Prepare(nullptr), "");
    EXPECT_EQ(OtherReferences(pSecond), 0U);
    EXPECT_EQ(m_pRenderFrame->Render(), kOk);
    EXPECT_EQ(m_pDraw->TakeCalls(), "");
}

TEST_F(RenderObjects, FrameIsFittedInDoublePrecision)
{
    const RefPtr<IVideoFrame> pFrame = MakeFrame({vtNV12, 640, 360});
    Prepare(pFrame, kAspectFit);
    EXPECT_EQ(m_pDraw->lastDestination, (VantuRect{0, 88, 400, 224}));
    Prepare(pFrame, kAspectFill);
    EXPECT_EQ(m_pDraw->lastDestination, (VantuRect{-155, 0, 711, 400}));
    pFrame->SetRotation(90);
    Prepare(pFrame, kAspectFit);
    EXPECT_EQ(m_pDraw->lastDestination, (VantuRect{87, 0, 225, 400}));
}

TEST_F(RenderObjects, UnsoundFrameFailsAndTakesTheVideoAway)
{
    const struct
    {
        VideoFormat format;
        VideoRegion region;
        const char* szTrace;
    } cases[] = {
        {{vtI420, 64, 48}, {}, "ulLen"},
        {{vtI420, 0, 32}, {}, "fmt.ulWidth = 0"},
        {{vtI420, 32, 32}, {30, 0, 4, 4}, "rgn"},
        {{vtI420, 32, 32}, {UINT32_MAX, 0, 4, 4}, "rgn"},
        {{vtNV12, 32, 31}, {}, "size of yuv"},
        {{vtUYVY, 31, 16}, {}, "size of yuv"},
        {{vtRGB24, 8, 8}, {}, "CreateDrawPicture failed!"},
        {{vtMJPG, 8, 8}, {}, "CreateDrawPicture failed!"},
    };
    for (const auto& [format, region, szTrace] : cases) {
        SCOPED_TRACE(szTrace);
        Prepare(MakeFrame({vtI420, 32, 32}));
        const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, 32, 32});
        pFrame->SetVideoFormat(&format);
        pFrame->SetValidRegion(&region);
        m_log.Clear();

        const std::string strCalls = Prepare(pFrame);
        EXPECT_TRUE(strCalls == "failed" || strCalls == "create failed") << strCalls;
        EXPECT_TRUE(m_log.Has(szTrace)) << m_log.Errors();
        EXPECT_EQ(m_pRenderFrame->Render(), kOk);
        EXPECT_EQ(m_pDraw->TakeCalls(), "");
    }
}

TEST_F(RenderObjects, PictureAndColourDoTheLeastWork)
{
    CSimpleBufferPool pool;
    const PicturePixels first{pool.Alloc(16), {2, 2}}, second{pool.Alloc(16), {2, 2}}, wider{pool.Alloc(16), {4, 1}};
    RefPtr<IRenderPicture> pPicture;
    ASSERT_EQ(m_pContext->CreateRenderPicture(pPicture.Put()), kOk);
    const auto picture = [&](const PicturePixels& pixels, uint8_t alpha) {
        EXPECT_EQ(pPicture->Prepare({nullptr, 3, 110, 10, 10, 60, alpha}, pixels, {0, 0, 640, 360}), kOk);
        return m_pDraw->TakeCalls();
    };
    EXPECT_EQ(picture(first, 255), "create data vertex ");
    EXPECT_EQ(m_pDraw->lastDestination, (VantuRect{529, 10, 101, 51}));
    EXPECT_EQ(picture(first, 255), "");
    EXPECT_EQ(picture(first, 100), "vertex ");
    EXPECT_EQ(picture(second, 100), "data ");
    EXPECT_EQ(picture(wider, 100), "create data vertex ");

    RefPtr<IRenderColor> pColor;
    ASSERT_EQ(m_pContext->CreateRenderColor(pColor.Put()), kOk);
    const auto color = [&](uint8_t red, int32_t lWidth) {
        EXPECT_EQ(pColor->Prepare({red}, {0, 0, lWidth, 10}), kOk);
        return m_pDraw->TakeCalls();
    };
    EXPECT_EQ(color(0, 10), "create data vertex ");
    EXPECT_EQ(color(0, 10), "");
    EXPECT_EQ(color(1, 10), "data ");
    EXPECT_EQ(color(1, 20), "vertex ");
}

} // namespace
} // namespace vantu
