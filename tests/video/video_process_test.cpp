// What reaches the codec library, and what follows when it refuses. A scripted pre-processor stands behind the wrapper.
#include "core/libraries/codec_wrappers.h"
#include "video/element_fixture.h"
#include "video/video_glt_process.h"

namespace vantu {
namespace {

// Sets the pre-processor's answers and records what it was asked. It is global because the factory
// functions below are plain function pointers, which cannot carry a test's state.
struct Script
{
    int nCreated = 0;
    int nAlive = 0;
    tovResult initResult = Code_Ok;
    tovResult setResult = Code_Ok;
    tovResult transformResult = Code_Ok;
    uint32_t ulMethod = 0;
    tovPic src;
    tovPic dst;
} g_script;

class CScriptedVpp final : public tovIVpp
{
public:
    tovResult Init(const tovVppConfig*, uint32_t) override { return g_script.initResult; }
    void Uninit() override {}
    tovResult Set(uint32_t, const void*) override { return g_script.setResult; }

    // Stores a value and fails all the same, so that a caller which ignores the result is found
    // out by the 1.
    tovResult Get(uint32_t, void* pValue) override
    {
        *static_cast<uint32_t*>(pValue) = 1;
        return Code_Failed;
    }

    tovResult Transform(uint32_t ulMethod, const tovPic* pSource, const tovPic* pDestination) override
    {
        g_script.ulMethod = ulMethod;
        // Copies the description only; the plane pointers still lead to the test's bytes.
        g_script.src = *pSource;
        g_script.dst = *pDestination;
        return g_script.transformResult;
    }
};

class VideoProcess : public ElementTest
{
protected:
    VideoProcess()
    {
        // The script outlives each test, so counts and results of the test before must be cleared
        // first.
        g_script = {};
        EXPECT_TRUE(m_tov.Rob());
        // Replaces the library's factory in the shared wrapper, through which m_process gets its
        // pre-processor.
        m_tov->CreateVppInterface = [](tovIVpp** ppVpp, int32_t) -> tovResult {
            ++g_script.nCreated;
            ++g_script.nAlive;
            *ppVpp = new CScriptedVpp;
            return Code_Ok;
        };
        m_tov->DestroyVppInterface = [](tovIVpp* pVpp) -> tovResult {
            --g_script.nAlive;
            delete pVpp;
            return Code_Ok;
        };
    }

    // All pictures start at the same bytes and overlap. That does no harm, as the scripted
    // Transform never touches pixels.
    PictureView I420(uint32_t ulWidth, uint32_t ulHeight)
    {
        return PictureView::Contiguous(ColorSpace::kI420, m_bytes.data(), ulWidth, ulHeight);
    }

    CSharedService<CTovWrapper> m_tov;
    std::vector<uint8_t> m_bytes = std::vector<uint8_t>(64 * 64 * 4);
    // Declared after m_tov and m_bytes, and therefore destroyed while both still exist.
    CVideoProcess m_process;
};

TEST_F(VideoProcess, DownsamplesOnlyWhenTheAspectStays)
{
    // The source is 32x16. Only 16x8 is smaller with the same 2:1 shape; 16x12 and 32x8 change the
    // shape and 64x32 is larger. The _AS variant never downsamples.
    for (const auto& [dst, method] : {std::pair{I420(16, 8), Method_Downsample},
                                      {I420(16, 12), Method_Upsample},
                                      {I420(32, 8), Method_Upsample},
                                      {I420(64, 32), Method_Upsample}}) {
        EXPECT_TRUE(m_process.Resample_I420_2_I420(I420(32, 16), dst));
        EXPECT_EQ(g_script.ulMethod, method) << dst.ulWidth << 'x' << dst.ulHeight;
        EXPECT_TRUE(m_process.Resample_I420_2_I420_AS(I420(32, 16), dst));
        EXPECT_EQ(g_script.ulMethod, Method_Upsample);
    }
    // Eight calls share one pre-processor, created by the first.
    EXPECT_EQ(g_script.nCreated, 1);
}

TEST_F(VideoProcess, DescribesBottomUpPicturesByTheirTopRow)
{
    EXPECT_TRUE(m_process.ColorSpaceCvt(PictureView::Contiguous(ColorSpace::kBGR24, m_bytes.data(), 6, 4).Flipped(),
                                        I420(6, 4)));
    EXPECT_EQ(g_script.src.Format, VIDEOFMT_BGR24);
    for (int i = 0; i < kTovMaxPlanes; ++i) {
        // A row of 6 pixels takes 18 bytes, padded to 20. The top row of a bottom-up picture is
        // the last of four in memory, at 3 * 20, and the stride leads back from there. Each plane
        // entry repeats this, though BGR24 has one plane.
        EXPECT_EQ(g_script.src.Data[i], m_bytes.data() + 3 * 20);
        EXPECT_EQ(g_script.src.Stride[i], -20);
        EXPECT_EQ(g_script.src.Length[i], 80U);
        EXPECT_EQ(g_script.dst.Length[i], i == 0 ? 24U : 6U);
    }
}

TEST_F(VideoProcess, TriesAgainOnlyAfterUninit)
{
    g_script.initResult = Code_Failed;
    EXPECT_FALSE(m_process.Upsample_I420_2_I420(I420(2, 2), I420(4, 4)));
    // The pre-processor that failed to initialise has been destroyed again.
    EXPECT_EQ(g_script.nAlive, 0);

    g_script.initResult = Code_Ok;
    // Init would succeed now, but the earlier failure is remembered, so the call is refused
    // without a new attempt.
    EXPECT_FALSE(
        m_process.ColorSpaceCvt(I420(2, 2), PictureView::Contiguous(ColorSpace::kBGR565, m_bytes.data(), 2, 2)));
    EXPECT_TRUE(m_log.Has("CVideoProcess::InitVpp() previous init of vpp was failed!"));
    EXPECT_TRUE(m_log.Has("CVideoProcess::ColorSpaceCvt_I420_2_BGR565() InitVpp failed!"));

    m_process.Uninit();
    EXPECT_TRUE(m_process.InitVpp());
    // One for the failed attempt and one after Uninit; the refused call in between created none.
    EXPECT_EQ(g_script.nCreated, 2);
}

TEST_F(VideoProcess, TracesRefusalsWithTheirPictures)
{
    g_script.transformResult = Code_Unsupported;
    EXPECT_FALSE(m_process.Blend_xYUV_2_I420(PictureView::Contiguous(ColorSpace::kAYUV420Planar, m_bytes.data(), 4, 2),
                                             {2, 4, 6, 8}, I420(16, 16)));
    EXPECT_TRUE(
        m_log.Has("CVideoProcess::Blend_xYUV_2_I420() ,m_pVpp->Transform(Method_Blending) failed! tovrt = -4."));
    EXPECT_TRUE(m_log.Has("srcPic tovPic.Format = 0xb00,"));
    // The 4x2 picture has 8 pixels with two bytes each in the first length, and 2x1 chroma samples
    // in the second.
    EXPECT_TRUE(m_log.Has("tovPic.Length[0] = 16,tovPic.Length[1] = 2,"));
    EXPECT_TRUE(m_log.Has(",ext.Rc.x = 2,ext.Rc.y = 4,ext.Rc.Width = 6,ext.Rc.Height = 8"));
    // Get has stored 1 but failed, so its value must not come through.
    EXPECT_EQ(m_process.GetChromaUpsampleOption(), 0U);
}

TEST_F(VideoProcess, WorksOnWhenTheGpuPlatformIsRefusedOrMissing)
{
    // Keeps the library's own function, which the second half of the test puts back.
    const auto pfnCreatePlatform = std::exchange(
        m_tov->CreateGltPlatform, [](tovGltPlatform**, const tovCallBacks*) -> tovResult { return Code_Failed; });
    CVideoGltProcess process;
    EXPECT_TRUE(process.InitVpp());
    EXPECT_TRUE(m_log.Has("CVideoGltProcess::InitVpp() CGlobalShare::GetGlobalShare().Rob_CTovGltWrapper failed!"));

    // The process is initialised by now and has to be reset before it looks for the platform
    // again.
    process.Uninit();
    m_tov->CreateGltPlatform = pfnCreatePlatform;
    g_script.setResult = Code_Failed;
    EXPECT_FALSE(process.InitVpp());
    EXPECT_TRUE(m_log.Has("(Opt_SetGltPlatform<<Method_Mask_Bits)) failed!"));
    // Set still fails at this point, so this success does not depend on the platform being
    // accepted.
    EXPECT_TRUE(process.InitVpp());
}

TEST_F(VideoProcess, SharingContentAvoidsTheDownsampler)
{
    const auto pReshaper = CreateBeforeSink(&GContent::CreateVideoReshaper);
    pReshaper->SetCondition(16, 8, 0, 0);
    Through(pReshaper, MakeFrame({vtI420, 32, 16}));
    EXPECT_EQ(g_script.ulMethod, Method_Downsample);
    // Same sizes as before: the flag alone changes the method.
    Through(pReshaper, MakeFrame({vtI420, 32, 16}), {30, kFrameSharingContent});
    EXPECT_EQ(g_script.ulMethod, Method_Upsample);
}

} // namespace
} // namespace vantu
