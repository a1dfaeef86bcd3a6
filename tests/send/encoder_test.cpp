#include "send/encoder/layered_encoder.h"
#include "send/encoder/nal_encoder.h"
#include "send/ladders.h"
#include "send/sender_host.h"
#include "support/engine_fixture.h"
#include "support/frames.h"

namespace vantu::test {
namespace {

constexpr Resolution kSize{64, 48};

class EncoderTest : public EngineTest
{
protected:
    void Configure(CCodecEncoder& encoder, uint16_t usConnectMode, Resolution size = kSize)
    {
        m_config.Start(usConnectMode, 0, 30);
        m_config.AddLayer(size, 30, 200'000).Ref.bLongTermRefEnabled = usConnectMode == kTovConnectLayered;
        ASSERT_TRUE(encoder.Init(0));
        encoder.SetEncodeParam(m_config);
    }

    ASFrame Screen(uint32_t ulId, std::span<const ASRgn> changed)
    {
        std::ranges::copy(Scene(kSize, ulId), m_view.pData);
        return {ulId, {m_view.pData, m_view.ulLength}, {atI420, 64, 48}, m_all, changed, {64, 48}, 0};
    }

    static Bytes AnnexB(const NalLayerInfo& layer)
    {
        Bytes stream;
        for (const std::span<const uint8_t> nal : layer.nals) {
            if (!stream.empty())
                stream.insert(stream.end(), {0, 0, 1});
            stream.insert(stream.end(), nal.begin(), nal.end());
        }
        return stream;
    }

    COwnedEncodeConfig m_config;
    RefPtr<IVideoFrame> m_pFrame = MakeFrame({vtI420, 64, 48}, 100);
    FrameView m_view = ViewOf(m_pFrame);
    const ASRgn m_all{0, 0, 64, 48};
};

TEST(SourcePicture, PointsAtThePlanesOfEachType)
{
    const struct
    {
        VideoType type;
        uint32_t ulFormat;
        std::array<ptrdiff_t, 3> offsets;
        std::array<int32_t, 3> strides;
    } cases[] = {
        {vtI420, 0x500, {0, 24, 30}, {6, 3, 3}},  {vtYV12, 0x500, {0, 30, 24}, {6, 3, 3}},
        {vtNV12, 0x800, {0, 24, 24}, {6, 6, 6}},  {vtNV21, 0x900, {0, 24, 24}, {6, 6, 6}},
        {vtYUY2, 0x700, {0, 0, 0}, {12, 12, 12}}, {vtUYVY, 0x300, {0, 0, 0}, {12, 12, 12}},
        {vtBGR24, 4, {0, 0, 0}, {20, 20, 20}},    {vtRGB24VFlip, 9, {60, 60, 60}, {-20, -20, -20}},
        {vtBGRA, 5, {0, 0, 0}, {24, 24, 24}},
    };
    for (const auto& c : cases) {
        const RefPtr pFrame = MakeFrame({c.type, 6, 4});
        FrameView view = ViewOf(pFrame);
        view.region = {};
        const SourcePicture picture = MakeSourcePicture(view).value();
        EXPECT_EQ(picture.Format, c.ulFormat);
        EXPECT_TRUE(picture.Rect.Width == 6 && picture.Rect.Height == 4);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(picture.Data[i] - view.pData, c.offsets[i]) << c.type;
            EXPECT_EQ(picture.Stride[i], c.strides[i]) << c.type;
        }
    }
}

TEST_F(EncoderTest, AGapInTheFrameIdsMeansThatEverythingChanged)
{
    const ASRgn corner{8, 8, 4, 4};
    const struct
    {
        uint32_t ulId;
        bool bChanged;
        int32_t nWidth;
    } frames[] = {{7, true, 64}, {8, true, 4}, {8, false, 0}, {8, true, 64}, {10, true, 64}, {11, false, 64}};
    CChangedRegions regions;
    for (const auto& f : frames) {
        const ASFrame frame = Screen(f.ulId, {&corner, f.bChanged ? 1u : 0u});
        const std::span rects = regions.Of(frame);
        EXPECT_EQ(rects.empty() ? 0 : rects[0].Width, f.nWidth) << &f - frames;
        regions.MarkEncoded(frame);
    }
}

TEST_F(EncoderTest, EncodesOnlyWithAnAcceptedConfiguration)
{
    CVideoEncoder encoder;
    Configure(encoder, kTovConnectLayered);
    m_config.nSpatialLayerNum = 6;
    encoder.SetEncodeParam(m_config);
    EXPECT_TRUE(encoder.EncodeFrame(m_view));

    m_config.nSpatialLayerNum = 1;
    m_config.pLayers[0].width = 0;
    encoder.SetEncodeParam(m_config);
    EXPECT_TRUE(m_log.Has("CVideoEncoder::SetEncodeParam() m_pEnc->Set(OPTION_ENCODE_CONFIG) failed!"));
    EXPECT_FALSE(encoder.EncodeFrame(m_view));
}

TEST_F(EncoderTest, OfSeveralRequestsTheOneThatAsksForMostWins)
{
    CVideoEncoder encoder;
    Configure(encoder, kTovConnectLayered);
    const uint16_t usFirst = encoder.EncodeFrame(m_view)->front().usLayerId;
    const auto ask = [&](int nLastSuccess, bool bValid) {
        encoder.RecoverSequence(
            {0, static_cast<uint16_t>(usFirst + 200), static_cast<uint16_t>(usFirst + nLastSuccess), bValid});
    };
    for (int i = 0; i < 100; ++i)
        encoder.EncodeFrame(m_view);

    for (const int nLastSuccess : {99, 90, 95})
        ask(nLastSuccess, true);
    const EncodedLayer answer = encoder.EncodeFrame(m_view)->front();
    EXPECT_TRUE(answer.bSyncPoint && !answer.IsIdr());
    EXPECT_LE(static_cast<uint16_t>(answer.usRefLayerId - usFirst), 90);

    ask(90, true);
    ask(0, false);
    ask(90, true);
    EXPECT_TRUE(encoder.EncodeFrame(m_view)->front().IsIdr());
}

TEST_F(EncoderTest, SlowStreamGetsAnIdrPictureBeforeItsIdsBecomeAmbiguous)
{
    CVideoEncoder encoder;
    Configure(encoder, kTovConnectLayered, {16, 16});
    ConfigrateTrace(0, 0, nullptr);
    const uint16_t usFirst = encoder.EncodeFrame(m_view)->front().usLayerId;
    EncodedLayer layer;
    for (int i = 0; i < 31000 && !layer.IsIdr(); ++i)
        layer = encoder.EncodeFrame(m_view)->front();
    EXPECT_EQ(static_cast<uint16_t>(layer.usLayerId - usFirst), 30002);
}

TEST_F(EncoderTest, TheDesktopEncoderCountsRepeatedIdrRequests)
{
    CDSEncoder encoder;
    Configure(encoder, kTovConnectDesktop);
    uint32_t ulId = 0;
    EncodedLayer layer = encoder.EncodeFrame(Screen(++ulId, {&m_all, 1}))->front();
    const std::pair<bool, uint32_t> requests[] = {{false, 0}, {false, 1}, {false, 2}, {true, 0}};
    for (const auto& [bKeyPicture, ulRepeats] : requests) {
        encoder.RecoverSequence({0, layer.usLayerId, 5, bKeyPicture});
        layer = encoder.EncodeFrame(Screen(++ulId, {&m_all, 1}))->front();
        EXPECT_EQ(layer.ulIdrRepeatCount, ulRepeats);
    }
}

TEST_F(EncoderTest, TheRoomCameraEncoderGivesNalUnits)
{
    CVideoEncoder2 encoder;
    Configure(encoder, kTovConnectRoomCamera, {48, 64});
    m_view.ulRotation = 90;
    std::vector<Bytes> pictures;
    for (const IFlag iFlag : {kIFlagIdr, kIFlagPredicted, kIFlagIdr}) {
        if (pictures.size() == 2)
            encoder.ForceIDRFrame();
        const NalLayerInfo& layer = encoder.EncodeFrame(m_view)->front();
        EXPECT_EQ(layer.iFlag, iFlag);
        EXPECT_EQ(layer.nals.size() >= 3, iFlag == kIFlagIdr);
        pictures.push_back(AnnexB(layer));
    }
    EXPECT_EQ(Decode(kTovCodecCamera, pictures), (Resolution{48, 64}));
}

TEST_F(EncoderTest, TheRoomContentEncoderCodesAStillScreenToo)
{
    CASEncoder2 encoder;
    EXPECT_FALSE(encoder.EncodeFrame(Screen(1, {})));
    Configure(encoder, kTovConnectRoomContent);
    std::vector<Bytes> pictures;
    for (int i = 0; i < 20; ++i) {
        const NalLayers layers = encoder.EncodeFrame(Screen(1, {}));
        ASSERT_EQ(layers.value().size(), 1u);
        pictures.push_back(AnnexB(layers->front()));
    }
    EXPECT_EQ(Decode(kTovCodecScreen, pictures), kSize);
}

} // namespace
} // namespace vantu::test
