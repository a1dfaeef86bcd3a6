/*
 * Drives a mixer that lays port frames and overlay pictures on a 256x144 background, and judges
 * what arrives at the sink. A test places ports, feeds them, starts the mixer and waits for a new
 * mix. Corner letters show which picture lies where, and one test compares the luma exactly. Other
 * tests cover when a new mix is made, a port that outlives its mixer, and placements that are
 * refused.
 */
#include "video/element_fixture.h"

namespace vantu {
namespace {

class Mixer : public ElementTest
{
protected:
    Mixer() { m_pMixer->SetFrameRate(100); }

    KvResult SetBackground() { return m_pMixer->SetBackground(ViewOf(m_pBackground).pData, 256, 144); }

    RefPtr<IVideoMixerInputPort> AddPort(MixerInputPortDesc desc, const RefPtr<IVideoFrame>& pFrame = nullptr)
    {
        RefPtr<IVideoMixerInputPort> pPort;
        EXPECT_EQ(m_pMixer->CreateInputPort(pPort.Put()), kOk);
        EXPECT_EQ(pPort->Set(&desc), kOk);
        if (pFrame) {
            EXPECT_EQ(Feed(pPort, pFrame), kOk);
        }
        return pPort;
    }

    static RefPtr<IVideoFrame> Picture(VideoType videotype, uint32_t ulRotation = 0)
    {
        return PaintFrame({videotype, 40, 40}, Quadrants({0, 0, 40, 40}), {}, ulRotation);
    }

    const RefPtr<IVideoFrame> m_pBackground = PaintFrame({vtI420, 256, 144}, Plain(kGray));
    const std::vector<uint8_t> m_red = PaintOverlay({4, 4}, kRed, 255);
    const std::vector<uint8_t> m_blue = PaintOverlay({4, 4}, kBlue, 255);
    // Declared last, so that it is destroyed before the background and overlays whose bytes it was
    // given by pointer.
    RefPtr<IVideoMixer> m_pMixer = CreateBeforeSink(&GContent::CreateVideoMixer);
};

TEST_F(Mixer, DrawsBackgroundPortsAndPicturesInOrder)
{
    SetBackground();
    const RefPtr<IVideoMixerInputPort> ports[] = {
        AddPort({true, 0, 0, 96, 64}, Picture(vtYV12)),
        AddPort({true, 100, 0, 140, 40}, Picture(vtI420, 90)),
        AddPort({true, 151, 1, 191, 41}),
        AddPort({false, 200, 0, 240, 40}, Picture(vtI420)),
        AddPort({true, 0, 80, 40, 120}, Picture(vtI420)),
        AddPort({true, 0, 80, 40, 120}, Picture(vtYV12, 180)),
        AddPort({true, 216, 84, 296, 164}, Picture(vtI420)),
        AddPort({true, 300, 0, INT32_MAX, INT32_MAX}, Picture(vtI420)),
    };
    const MixerPicDesc upper{m_red.data(), 4, 4, 20, 80, 80, 100}, lower{m_blue.data(), 4, 4, 60, 80, 120, 200};
    EXPECT_EQ(m_pMixer->AddPicture(7, &upper), kOk);
    EXPECT_EQ(m_pMixer->AddPicture(3, &lower), kOk);
    m_pMixer->Start();

    const auto pMix = AwaitNews().pFrame;
    ASSERT_TRUE(pMix);
    EXPECT_EQ(CornersOf(pMix, {0, 0, 96, 64}), "KKKK") << "bars";
    // The square picture keeps its shape in the 96x64 port: it grows to 64x64 and leaves bars 16
    // wide at either side.
    EXPECT_EQ(CornersOf(pMix, {16, 0, 64, 64}), "RGBW");
    EXPECT_EQ(CornersOf(pMix, {100, 0, 40, 40}), "WRGB") << "turned";
    // The port asked for 151, 1 and starts at the even pixel before it.
    EXPECT_EQ(CornersOf(pMix, {150, 0, 40, 40}), "KKKK") << "empty";
    EXPECT_EQ(CornersOf(pMix, {200, 0, 40, 40}), "----") << "hidden";
    // The later port's half turn alone would read "BWRG". The red picture covers x from 20 to 80
    // and y from 80 to 100, and so replaces the top right corner.
    EXPECT_EQ(CornersOf(pMix, {0, 80, 40, 40}), "BRRG") << "the later port, under a picture";
    // Only 40x60 of the port's 80x80 lie on the canvas. That is the left half of the picture, red
    // above white, cropped and not squeezed.
    EXPECT_EQ(CornersOf(pMix, {216, 84, 40, 60}), "RRWW") << "overhanging";
    // The pictures overlap for x from 60 to 80. Red wins there although blue was added after it,
    // so the later call does not go on top.
    EXPECT_EQ(CornersOf(pMix, {60, 80, 60, 64}), "RBBB") << "pictures";
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(Mixer, ShowsTheBackgroundExactlyWhereNoPortIs)
{
    SetBackground();
    const MixerInputPortDesc kPlaces[] = {
        {true, 30, 20, 100, 60}, {true, 80, 40, 160, 120}, {true, 0, 50, 300, 54}, {true, 201, 91, 222, 200}};
    std::vector<RefPtr<IVideoMixerInputPort>> ports;
    for (const MixerInputPortDesc& place : kPlaces)
        ports.push_back(AddPort(place));
    m_pMixer->Start();

    const auto pExpected = PaintFrame({vtI420, 256, 144}, [&](int32_t x, int32_t y) {
        for (const auto& [bShow, lLeft, lTop, lRight, lBottom] : kPlaces) {
            // Halving before subtracting rounds each position down to an even pixel, and the
            // unsigned comparison also rejects pixels left of or above the port, whose difference
            // wraps to a huge value. For 201 to 222 it accepts x / 2 from 100 to 109, so the port
            // covers pixels 200 to 219.
            if (uint32_t(x / 2 - lLeft / 2) < uint32_t(lRight - lLeft) / 2 &&
                uint32_t(y / 2 - lTop / 2) < uint32_t(lBottom - lTop) / 2)
                return Rgb{-19, -19, -19}; // Y = 0
        }
        return kGray;
    });
    EXPECT_EQ(RmsDifference(AwaitNews().pFrame, pExpected), 0);
}

TEST_F(Mixer, MixesOnlyAfterAChangeOrARestart)
{
    const auto pPort = AddPort({true, 0, 0, 40, 40});
    m_pMixer->Start();
    ASSERT_TRUE(m_log.WaitFor("CVideoMixer::DoMix() GetBGFrame failed!"));
    Feed(pPort, Picture(vtI420), kRepeat);
    m_pMixer->Stop();
    SetBackground();
    m_pMixer->Start();
    const auto pMix = AwaitNews().pFrame;
    EXPECT_EQ(CornersOf(pMix, {0, 0, 40, 40}), "RGBW");

    // A turned picture fed as a repeat is no change: what the sink gets is still the earlier mix,
    // flagged as repeated.
    Feed(pPort, Picture(vtI420, 90), kRepeat);
    ASSERT_TRUE(m_pSink->WaitFor(3));
    m_pMixer->Stop();
    for (const Received& received : m_pSink->Take()) {
        EXPECT_EQ(received.pFrame, pMix);
        EXPECT_EQ(received.extra.ulFlags, kFrameRepeated);
    }

    m_pMixer->SetFrameRate(0);
    m_pMixer->Start();
    m_pMixer->SetFrameRate(100);
    // The restart mixes anew. "RGBW" instead of "WRGB" shows that the port did not keep the turned
    // picture either.
    EXPECT_EQ(CornersOf(AwaitNews().pFrame, {0, 0, 40, 40}), "RGBW");
    pPort->ClearFrame();
    EXPECT_EQ(CornersOf(AwaitNews().pFrame, {0, 0, 40, 40}), "KKKK");
}

TEST_F(Mixer, MayBeDestroyedWhileAPortIsStillFed)
{
    SetBackground();
    const auto pPort = AddPort({true, 0, 0, 40, 40});
    const auto pSource = CreateStill(Picture(vtI420), 30);
    Connect(pSource, pPort);
    pSource->Start();
    m_pMixer->Start();
    // Waits until the source's picture is in a mix, so that the port is in use when the mixer
    // goes. The port fills only the top left, hence one red corner.
    Await([](const Received& mix) { return CornersOf(mix.pFrame) == "R---"; });

    m_pMixer.Reset();
    EXPECT_TRUE(m_log.Has("CVideoMixer::Uninit() SOME INPUTPORT NOT BE DESTROYED!"));
    EXPECT_EQ(pPort->ClearFrame(), kOk);
    EXPECT_EQ(pSource->OneShot(), kOk);
}

TEST_F(Mixer, RefusesBadPlacements)
{
    MixerPicDesc picture{m_red.data(), 4, 4, 0, 0, 4, 4};
    // Without a background this is kFailed, even for a placement that fits.
    EXPECT_EQ(m_pMixer->AddPicture(1, &picture), kFailed);
    SetBackground();
    EXPECT_EQ(m_pMixer->SetBackground(m_red.data(), 512, 100), kInvalidArgument);
    // In turn: a negative left edge, reversed edges, a start beyond the 256 columns, a picture
    // wider than the canvas, and an odd left edge with an odd width.
    for (const auto& [lLeft, lRight] : {std::pair{-2, 4}, {4, 2}, {258, 260}, {0, 258}, {1, 4}}) {
        picture = {m_red.data(), 4, 4, lLeft, 0, lRight, 4};
        EXPECT_EQ(m_pMixer->AddPicture(1, &picture), kInvalidArgument) << lLeft << ' ' << lRight;
    }
    EXPECT_EQ(m_pMixer->GetPicture(1, &picture), kNothingDone);

    const auto pPort = AddPort({true, 2, 4, 6, 8});
    for (const MixerInputPortDesc& bad : {MixerInputPortDesc{true, -1, 0, 4, 4}, {true, 0, 4, 4, 4}})
        EXPECT_EQ(pPort->Set(&bad), kInvalidArgument);
    EXPECT_EQ(pPort->Set(nullptr), kInvalidArgument);
    EXPECT_EQ(pPort->Get(nullptr), kInvalidArgument);
    EXPECT_EQ(Feed(pPort, MakeFrame({vtBGR24, 4, 4})), kInvalidArgument);
    MixerInputPortDesc kept{};
    pPort->Get(&kept);
    // Both refused placements end at 4, so 8 can only come from the first one.
    EXPECT_EQ(kept.lBottom, 8);
}

} // namespace
} // namespace vantu
