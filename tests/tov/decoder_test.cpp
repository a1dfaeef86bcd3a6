/*
 * Feeds the decoder encoded scenes, whole or damaged, and checks what it returns, what it reports
 * and when it recovers. Most tests take their pictures from Stream and hand them over one at a
 * time, leaving out or spoiling some. The expectation they share is that a lost or damaged
 * reference makes the pictures that depend on it fail with Code_StateLost until the IDR picture at
 * index 8. Others cover buffers, parameter sets, size changes, tracing and the wrap of picture
 * ids.
 */
#include "support/codecs.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantu::test {
namespace {

// Coded as 12 by 7 macroblocks, 192 by 112 pixels, so the decoder has to crop.
constexpr int kWidth = 180; // not a whole number of macroblocks
constexpr int kHeight = 100;

// Ten pictures, of which the first and the ninth are IDR pictures.
std::vector<CodedLayer> Stream(uint16_t mode, int temporalLayers = 1)
{
    LayerEncodeConfig layer = Layer(kWidth, kHeight, 30, 2'000'000, temporalLayers);
    // The small limit splits a picture into many slices, which lets a test remove single ones from
    // it.
    layer.nSliceBits = mode == kTovConnectRoomCamera ? 500 : 0;
    CTestEncoder encoder;
    encoder.Configure({layer}, 30, mode);
    auto pictures = EncodeScene(encoder, kWidth, kHeight, 8);
    // Has to come between the two runs, so that the picture at index 8 is the one that restarts
    // the stream.
    encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
    // The last argument continues the scene at frame 8, so index and frame number agree
    // throughout.
    for (const CodedLayer& picture : EncodeScene(encoder, kWidth, kHeight, 2, 8))
        pictures.push_back(picture);
    return pictures;
}

TEST(Decoder, DeliversPackedI420InTheCallersBuffer)
{
    CTestDecoder decoder;
    int frame = 0;
    for (const CodedLayer& picture : Stream(kTovConnectLayered)) {
        ASSERT_EQ(decoder.Decode(picture.stream), Code_Ok);
        EXPECT_GT(Psnr(decoder.Picture(), MovingScene(kWidth, kHeight, frame++)), 35);
        std::fill(decoder.buffer.begin(), decoder.buffer.end(), 0); // The references must not be in there.
    }
    const tovPic& pic = decoder.pic;
    EXPECT_EQ(decoder.buffer.size(), kWidth * kHeight * 3u / 2);
    EXPECT_EQ(pic.Data[0], decoder.buffer.data());
    // The planes follow each other without gaps: 18000 bytes of luma, then 4500 for each chroma
    // plane. The last one starts at 22500 and the whole takes 27000.
    EXPECT_EQ(pic.Data[2], decoder.buffer.data() + kWidth * kHeight * 5 / 4);
    EXPECT_EQ(pic.Length[0] + pic.Length[1] + pic.Length[2], decoder.buffer.size());
    EXPECT_EQ(std::pair(pic.Stride[0], pic.Stride[1]), std::pair(kWidth, kWidth / 2));
    EXPECT_EQ(std::pair(decoder.extension.SarWidth, decoder.extension.SarHeight), std::pair(1u, 1u));
    EXPECT_EQ(decoder.buffersInUse, 0);
}

TEST(Decoder, ARefusedBufferCostsOnlyThatPicture)
{
    const auto pictures = Stream(kTovConnectLayered);
    CTestDecoder decoder;
    decoder.bRefuseBuffers = true;
    EXPECT_EQ(decoder.Decode(pictures[0].stream), Code_OutOfMemory);
    decoder.bRefuseBuffers = false;
    // This picture is predicted from the refused one, so the decoder must have kept that as a
    // reference although it could not deliver it.
    EXPECT_EQ(decoder.Decode(pictures[1].stream), Code_Ok);
}

TEST(Decoder, AMissingReferenceLosesTheStateUntilAnIdr)
{
    for (const uint16_t mode : {kTovConnectLayered, kTovConnectRoomCamera}) {
        const auto pictures = Stream(mode);
        for (const tovDecoderMode decoderMode : {kTovModeDecode, kTovModeParse}) {
            // With picture 4 lost, 0 to 3 decode, 5 to 7 are refused, and 8 and 9 decode again.
            // With picture 0 lost, nothing decodes before index 8.
            for (const size_t lost : {0, 1, 4}) {
                CTestDecoder decoder(kTovCodecCamera, decoderMode);
                for (size_t i = 0; i < pictures.size(); ++i) {
                    if (i != lost)
                        EXPECT_EQ(decoder.Decode(pictures[i].stream), i > lost && i < 8 ? Code_StateLost : Code_Ok)
                            << i;
                }
                EXPECT_EQ(std::pair(decoder.pic.Rect.Width, decoder.pic.Rect.Height), std::pair(kWidth, kHeight));
                // Only the decoding mode reports the loss as an event; the parsing mode returns
                // the same codes silently.
                EXPECT_EQ(decoder.events.texts.empty(), decoderMode == kTovModeParse);
            }
        }
    }
}

TEST(Decoder, SaysWhichParameterSetNeverArrived)
{
    constexpr uint8_t kSps = 7;
    constexpr uint8_t kPps = 8;
    constexpr size_t kSecondIdr = 8;
    using Damage = std::function<void(std::vector<CodedLayer> & pictures)>;
    // As a receiver that joined late sees a far end that sends its parameter sets only with IDR pictures.
    const auto withhold = [](uint8_t uType) -> Damage {
        return [uType](auto& pictures) {
            // Stops short of the second IDR picture, whose own parameter sets must end the
            // refusals.
            for (size_t i = 0; i < kSecondIdr; ++i)
                std::erase_if(pictures[i].nals, [uType](const ByteVector& nal) { return (nal[0] & 0x1F) == uType; });
        };
    };
    // Each case names the damage, the first picture that must be refused and the reason that must
    // be reported.
    const std::tuple<Damage, size_t, std::string> cases[] = {
        {withhold(kSps), 0, "parameter set missing: SPS 0"},
        {withhold(kPps), 0, "parameter set missing: PPS 0"},
        {[](auto& pictures) { pictures[1].nals.clear(); }, 2, "reference picture missing"},
    };
    for (const auto& [damage, firstRefused, strWhat] : cases) {
        auto pictures = Stream(kTovConnectRoomCamera);
        damage(pictures);
        CTestDecoder decoder;
        size_t nRefused = 0;
        for (size_t i = 0; i < pictures.size(); ++i) {
            // An emptied picture stands for one that never arrived, so the decoder is not called
            // for it at all.
            if (pictures[i].nals.empty())
                continue;
            const bool bRefused = i >= firstRefused && i < kSecondIdr;
            EXPECT_EQ(decoder.DecodeNals(pictures[i].nals), bRefused ? Code_StateLost : Code_Ok) << strWhat << i;
            nRefused += bRefused;
        }
        // One event for each refused picture, all with the same text: 8 when a parameter set is
        // withheld, 6 for pictures 2 to 7 when picture 1 is lost.
        EXPECT_EQ(decoder.events.texts, std::vector(nRefused, strWhat + " (-512)"));
    }
}

TEST(Decoder, ALostUpperPictureSparesTheBaseLayerWithOrWithoutTags)
{
    for (const uint16_t mode : {kTovConnectLayered, kTovConnectRoomCamera}) {
        const auto pictures = Stream(mode, 3);
        CTestDecoder decoder;
        EXPECT_EQ(decoder.Decode(pictures[0].stream), Code_Ok);
        // Pictures 1 and 2 are never handed over, so this upper-layer picture lacks its reference.
        // Picture 4 belongs to the base layer and needs only picture 0, so it must decode in spite
        // of the failure just before it.
        EXPECT_EQ(decoder.Decode(pictures[3].stream), Code_StateLost);
        EXPECT_EQ(decoder.Decode(pictures[4].stream), Code_Ok);
        EXPECT_GT(Psnr(decoder.Picture(), MovingScene(kWidth, kHeight, 4)), 35);
    }
}

TEST(Decoder, ADamagedPictureIsNeverShownNorPredictedFrom)
{
    using Damage = std::function<void(std::vector<ByteVector> & nals)>;
    // The damage is a truncated slice, with or without the last unit gone as well, or a missing
    // first, second or last slice. The callbacks change only picture 3.
    const std::pair<uint16_t, Damage> cases[] = {
        {kTovConnectLayered, [](auto& nals) { nals.pop_back(), nals[0].resize(nals[0].size() / 2); }},
        {kTovConnectLayered, [](auto& nals) { nals[0].resize(nals[0].size() / 2); }},
        {kTovConnectRoomCamera, [](auto& nals) { nals.erase(nals.begin()); }},
        {kTovConnectRoomCamera, [](auto& nals) { nals.erase(nals.begin() + 1); }},
        {kTovConnectRoomCamera, [](auto& nals) { nals.pop_back(); }},
    };
    for (const auto& [mode, damage] : cases) {
        SCOPED_TRACE(&mode - &cases[0].first);
        auto pictures = Stream(mode);
        damage(pictures[3].nals);
        CTestDecoder decoder;
        // The damaged picture itself is a bitstream error. Pictures 4 to 7 then count as having
        // lost their reference, which shows that the damaged one was not kept for prediction.
        for (size_t i = 0; i < pictures.size(); ++i)
            EXPECT_EQ(decoder.DecodeNals(pictures[i].nals), i == 3           ? Code_BitstreamErr
                                                            : i > 3 && i < 8 ? Code_StateLost
                                                                             : Code_Ok)
                << i;
        // The buffer of an abandoned picture has to be given back too.
        EXPECT_EQ(decoder.buffersInUse, 0);
    }
}

TEST(Decoder, ParameterSetsMayTravelAlone)
{
    const auto pictures = Stream(kTovConnectRoomCamera);
    const auto& nals = pictures[0].nals;
    CTestDecoder decoder;
    // The first two units are the parameter sets and the rest are slices. Each set sent alone is
    // accepted, but yields no picture.
    EXPECT_EQ(decoder.DecodeNals({nals[0]}), Code_NoPicture);
    EXPECT_EQ(decoder.DecodeNals({nals[1]}), Code_NoPicture);
    EXPECT_EQ(decoder.DecodeNals({nals.begin() + 2, nals.end()}), Code_Ok);
    // Repeating the sets in mid-stream must not drop the references, so the next picture still
    // decodes.
    EXPECT_EQ(decoder.DecodeNals({nals[0], nals[1]}), Code_NoPicture);
    EXPECT_EQ(decoder.DecodeNals(pictures[1].nals), Code_Ok);

    const uint32_t bLost = true;
    // Tells the decoder of a loss it cannot see for itself. Picture 2 is intact and in order, yet
    // it must now be refused.
    EXPECT_EQ(decoder->Set(OPTION_OCCUR_BS_ERROR, &bLost), Code_Ok);
    EXPECT_EQ(decoder.DecodeNals(pictures[2].nals), Code_StateLost);
}

TEST(Decoder, RefusesAnEnormousPicture)
{
    const ByteVector sps8192x8192 = {0x67, 66, 0, 51, 0xDA, 0x00, 0x20, 0x00, 0x04, 0x01, 0x90};
    const ByteVector sps16x16 = {0x67, 66, 0, 51, 0xDA, 0x79};
    EXPECT_EQ(CTestDecoder().DecodeNals({sps8192x8192}), Code_BitstreamErr);
    // The control: a set of the same kind for a small picture is accepted, so it is the size that
    // the first one fails on.
    EXPECT_EQ(CTestDecoder().DecodeNals({sps16x16}), Code_NoPicture);
}

TEST(Decoder, FollowsANewSizeAndReportsQuantisers)
{
    CTestEncoder encoder(kTovCodecScreen);
    CTestDecoder decoder(kTovCodecScreenHardware);
    // The same encoder and decoder serve both passes, so the second one changes size and quantiser
    // in mid-stream.
    for (const auto& [width, qp] : {std::pair{64, 24}, {kWidth, 36}}) {
        LayerEncodeConfig layer = Layer(width, kHeight, 30, 0);
        layer.nFixQp = qp;
        encoder.Configure({layer});
        ASSERT_EQ(decoder.Decode(encoder.Encode(MovingScene(width, kHeight, 0)).at(0).stream), Code_Ok);
        EXPECT_EQ(decoder.pic.Rect.Width, width);

        const uint8_t* pQuantisers = nullptr;
        ASSERT_EQ(decoder->Get(OPTION_QP_INFO, &pQuantisers), Code_Ok);
        // Rounds the width up to whole macroblocks; 100 lines make 7 rows. A width of 64 gives 4 *
        // 7 = 28 and 180 gives 12 * 7 = 84, and each of them must carry the fixed quantiser.
        const int macroblocks = (width + 15) / 16 * 7;
        EXPECT_EQ(std::count(pQuantisers, pQuantisers + macroblocks, qp), macroblocks);
    }
    tovDecodeInfo info;
    ASSERT_EQ(decoder->Get(OPTION_DECODE_INFO, &info), Code_Ok);
    EXPECT_EQ(info.ulInfo >> 8, 100u);
    EXPECT_TRUE(info.bApplyChromaUpsample);
}

TEST(Decoder, TracesUnderItsLabel)
{
    struct : tovITraceCallBack
    {
        tovResult OnTrace(int32_t, const char* szText, uint32_t ulLength) override
        {
            // Replaces the text each time, so the checks below see the last trace only.
            return text.assign(szText, ulLength), Code_Ok;
        }
        std::string text;
    } sink;
    ASSERT_EQ(DecoderSpecialFeature(kTovFeatureTraceCallBack, static_cast<tovITraceCallBack*>(&sink), nullptr),
              Code_Ok);
    CTestDecoder decoder;
    decoder->Set(OPTION_SET_MEETING_UUID, "board meeting");
    EXPECT_EQ(decoder.Decode(ByteVector(20, 0xEE)), Code_BitstreamErr);
    // The callback is set for the library, not for one decoder, so it has to be removed before the
    // local sink goes out of scope.
    DecoderSpecialFeature(kTovFeatureTraceCallBack, nullptr, nullptr);
    EXPECT_NE(sink.text.find("board meeting"), std::string::npos);
    // The length passed to the callback includes the terminating zero.
    EXPECT_TRUE(sink.text.ends_with('\0'));
}

TEST(Decoder, SlowIdsWrap)
{
    CTestEncoder encoder;
    LayerEncodeConfig layer = Layer(16, 16, 30, 100'000, 2);
    layer.Ref.bLongTermRefEnabled = true;
    encoder.Configure(std::vector(kTovMaxSpatialLayers, layer));
    CTestDecoder decoder;
    const CTestPicture source = MovingScene(16, 16, 0);
    // Ids advance by the number of spatial layers with each frame, so dividing the 16-bit range by
    // it and adding 100 frames carries them past 65535 and on from the bottom. The tiny picture
    // keeps so many frames quick.
    for (int frame = 0; frame < UINT16_MAX / kTovMaxSpatialLayers + 100; ++frame) {
        // Only the lowest layer is decoded, so the ids that the decoder sees have gaps even
        // without loss.
        const CodedLayer picture = encoder.Encode(source).at(0);
        ASSERT_EQ(picture.info.PicId, static_cast<uint16_t>(frame * kTovMaxSpatialLayers));
        ASSERT_EQ(decoder.Decode(picture.stream), Code_Ok) << frame;
    }
}

} // namespace
} // namespace vantu::test
