// This program lies in a folder of its own, without the codec library and without the login images.
#include "video/element_fixture.h"

namespace vantu {
namespace {

using BareFolder = ElementTest;

TEST_F(BareFolder, FramesThatNeedNoProcessingPass)
{
    const auto pReshaper = Create(&GContent::CreateVideoReshaper);
    Connect(pReshaper, Create(&GContent::CreateVideoEffector), Create(&GContent::CreateVideoCoordinator), m_pSink);
    // With these limits a 64 by 36 frame needs no change and comes out as the same object.
    pReshaper->SetCondition(128, 72, 32, 18);

    const auto pFitting = MakeFrame({vtI420, 64, 36});
    EXPECT_EQ(Through(pReshaper, pFitting).pFrame, pFitting);
    // Bars need only a copy.
    const auto pBarred = Through(pReshaper, PaintFrame({vtI420, 48, 36}, Quadrants({0, 0, 48, 36}))).pFrame;
    // The 48 by 36 picture is widened to 64 by 36, which leaves a bar of (64 - 48) / 2 = 8 pixels
    // on each side.
    EXPECT_EQ(CornersOf(pBarred, {8, 0, 48, 36}), "RGBW");
    EXPECT_EQ(m_log.Errors(), "");

    // 256 by 144 is above the 128 by 72 given first, so it has to be scaled. That needs the codec
    // library, and the frame is dropped with an error, not passed on as it is.
    EXPECT_EQ(Feed(pReshaper, MakeFrame({vtI420, 256, 144})), kFailed);
    EXPECT_TRUE(m_log.Has("CVideoProcess::InitVpp() CGlobalShare::GetGlobalShare().Rob_CTovWrapper failed!"));
    EXPECT_TRUE(m_log.Has("CVideoReshaper::ReceiveVideoFrame() DoReshape failed!"));
    EXPECT_EQ(m_pSink->Count(), 0U);
}

TEST_F(BareFolder, OptionalProcessingIsSkipped)
{
    const auto pExtractor = Create(&GContent::CreateVideoBackgroundExtractor);
    const auto pSmall = MakeComponent<CLimitedCollector>(VideoSize{16, 16});
    Connect(pExtractor, Create(&GContent::CreateVideoFaceBeautifier),
            Create(&GContent::CreateVideoDirectionalCubicConverter), Create(&GContent::CreateVideoCoordinator), pSmall);
    // Switches the extractor on; without it frames would pass merely because it is idle.
    const BackgroundStatInfo info{};
    pExtractor->InputBackgroundStatInfo(&info);

    const auto pFrame = MakeFrame({vtI420, 64, 36});
    EXPECT_EQ(Feed(pExtractor, pFrame, {30, kFrameCubicUpscale}), kOk);
    // The same frame arrives with its flag intact: no element replaced it or claimed to have done
    // the upscaling, although the sink has a limit of 16 by 16.
    EXPECT_EQ(pSmall->Frames().at(0).pFrame, pFrame);
    EXPECT_EQ(pSmall->Frames().at(0).extra.ulFlags, kFrameCubicUpscale);
}

TEST_F(BareFolder, LoginSourceNamesTheMissingImage)
{
    RefPtr<IHBLoginSource> pSource;
    // The failure must name the file, so that whoever installs the program can see which image is
    // absent.
    EXPECT_EQ(m_content.CreateHBLoginSource(nullptr, pSource.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("CHBLoginSource::Init() LoadBGImage() failed! file:"));
    EXPECT_TRUE(m_log.Has("entermeetingid.1280.720.rgba.raw"));
}

} // namespace
} // namespace vantu
