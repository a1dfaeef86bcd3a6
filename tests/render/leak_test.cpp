// Whether many frames and many lives of a renderer leave objects behind.
#include "render/leak_test.h"
#include "support/frames.h"

namespace vantu {

void Leaks::RunOneLife(int nFrames)
{
    const CTestBitmap bitmap(Image({4, 4}, kGreen));
    const RenderPicDesc picture{bitmap.Handle(), 0, 40, 40, 20, 20, 100};
    Start(GetParam());
    Resize({48, 48});
    m_pRenderer->AddPicture(1, &picture);
    for (int i = 0; i < nFrames; ++i)
        Send(MakeFrameOf(Image({8 + i / 100 * 2, 8}, kRed), vtI420, {1, 1, 5, 5 + i % 2}, i % 4 * 90));

    HBITMAP hBitmap = nullptr;
    Query<IVideoSnapshot>(m_pRenderer)->Snapshot(&hBitmap);
    DeleteObject(hBitmap);
    EXPECT_TRUE(StillOnItsBackEnd());
    Stop();
}

namespace {

TEST_P(Leaks, SlowManyFramesAndLivesLeaveNothingBehind)
{
    RunOneLife(1);
    const size_t nGdiObjects = CountGdiObjects();
    {
        const CTestBitmap probe(Image({1, 1}, kRed));
        ASSERT_EQ(CountGdiObjects(), nGdiObjects + 1);
    }

    // The long life remakes its textures with every frame; one frame in each short life makes all that a life has.
    RunOneLife(1000);
    for (int i = 0; i < 100; ++i)
        RunOneLife(1);
    EXPECT_LE(CountGdiObjects(), nGdiObjects);
}

} // namespace
} // namespace vantu
