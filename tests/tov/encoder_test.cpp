/*
 * Encodes synthetic scenes and checks both the information that comes with each coded picture and
 * the pixels a decoder makes of it. CTestEncoder is configured with one or more layers, Encode or
 * EncodeScene feeds it source frames, and the coded pictures go to a decoder directly or through a
 * Receiver, which also keeps what it decoded. A loss is played by not handing a picture to a
 * Receiver; comparing that Receiver with one that got everything shows whether the loss spread.
 * Where a test calls EncodeScene repeatedly, it passes the next frame number so that the scene
 * moves on without a jump.
 */
#include "support/codecs.h"
#include "support/scenes.h"
#include "tov/h264/bit_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace vantu::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 96;
constexpr uint32_t kBitRate = 300'000;

// The type is in the low five bits of the first byte, so the data must be non-empty and begin at
// the unit's header, not at a start code: 0x67 gives 7 (SPS), 0x65 gives 5 (IDR slice).
int NalTypeOf(const ByteVector& nal)
{
    return nal[0] & 0x1F;
}

int CountIdrs(const std::vector<CodedLayer>& pictures)
{
    return std::count_if(pictures.begin(), pictures.end(),
                         [](const CodedLayer& picture) { return picture.info.IFlag != kTovIFlagNone; });
}

size_t TotalSize(const std::vector<CodedLayer>& pictures)
{
    size_t size = 0;
    for (const CodedLayer& picture : pictures)
        size += picture.stream.size();
    return size;
}

// Like the engine, it passes on only pictures whose named reference it has decoded.
struct Receiver
{
    // False means the picture names a reference that is not in decoded; the decoder is then left
    // untouched, so its state stays that of lastGoodId. A decoding error is reported but does not
    // change the result: the picture still counts as received.
    bool Receive(const CodedLayer& picture)
    {
        if (!picture.StandsAlone() && !decoded.contains(picture.info.RefPicId))
            return false;
        EXPECT_EQ(decoder.Decode(picture.stream), Code_Ok) << "picture " << picture.info.PicId;
        decoded[picture.info.PicId] = decoder.buffer;
        lastGoodId = picture.info.PicId;
        return true;
    }

    // Everything that was decoded is what a receiver without losses saw.
    bool Agrees(const Receiver& lossless) const
    {
        // std::includes needs both ranges sorted, which a map's keys ensure. It compares pairs of
        // id and pixels, so {0, 2} agrees with {0, 1, 2} if pictures 0 and 2 are the same byte for
        // byte. A receiver that decoded nothing agrees with any other.
        return std::includes(lossless.decoded.begin(), lossless.decoded.end(), decoded.begin(), decoded.end());
    }

    CTestDecoder decoder;
    std::map<uint16_t, ByteVector> decoded;
    // KeyPicture::Ask reports this to the encoder as the last picture the receiver has. It is 0
    // before the first picture, which is also the id of the first picture.
    uint16_t lastGoodId = 0;
};

TEST(Encoder, SpatialLayersRunAtUnrelatedRatesAndDecodeAlone)
{
    // The second layer has the source's size, the first is smaller and the third larger. The last
    // argument is the number of temporal layers, which bounds t_id below.
    const std::vector layers = {Layer(80, 46, 9.375f, 60'000, 1), Layer(320, 180, 30, 700'000, 3),
                                Layer(400, 226, 20, 900'000, 2)};
    CTestEncoder encoder;
    ASSERT_EQ(encoder.Configure(layers), Code_Ok);
    CTestDecoder decoders[3];
    int counts[3] = {};
    uint16_t uNextId = 0;

    for (int frame = 0; frame < 48; ++frame) {
        const CTestPicture source = MovingScene(320, 180, frame);
        for (const CodedLayer& picture : encoder.Encode(source)) {
            const size_t layer = picture.position;
            EXPECT_EQ(picture.info.DependencyId, static_cast<int>(layer));
            // Ids are counted across the layers in the order the pictures come out, not per layer,
            // so a gap shows a receiver nothing about one layer alone.
            EXPECT_EQ(picture.info.PicId, uNextId++);
            EXPECT_LT(picture.info.t_id, layers[layer].temporal_num);
            EXPECT_EQ(picture.info.base_flag, picture.info.t_id == 0);
            EXPECT_EQ(picture.info.IFlag, frame == 0);
            EXPECT_EQ(picture.info.synpoint_flag, frame == 0);
            EXPECT_EQ(picture.StandsAlone(), frame == 0);
            // An IDR picture starts with its SPS (7), the others directly with a non-IDR slice
            // (1).
            EXPECT_EQ(NalTypeOf(picture.stream), frame == 0 ? 7 : 1);
            ++counts[layer];

            // The decoded picture is compared with the source scaled to the layer's own size,
            // since the two can differ in dimensions.
            const CTestPicture expected(VIDEOFMT_I420, layers[layer].width, layers[layer].height);
            CTestVpp().Transform(Method_Upsample, source, expected);
            ASSERT_EQ(decoders[layer].Decode(picture.stream), Code_Ok);
            EXPECT_GT(Psnr(decoders[layer].Picture(), expected), 30);
        }
        // There is a record for each layer even on frames where a layer's rate makes it skip, so
        // this stays 3 while Encode may return fewer pictures.
        EXPECT_EQ(encoder.lastRecordCount, 3u);
    }
    // The source runs at 30 frames a second, so 48 frames give 48 * 9.375 / 30 = 15 pictures, then
    // 48, then 48 * 20 / 30 = 32.
    EXPECT_EQ(counts[0], 15);
    EXPECT_EQ(counts[1], 48);
    EXPECT_EQ(counts[2], 32);
}

TEST(Encoder, ADroppedPictureHarmsOnlyThoseThatNameIt)
{
    for (const bool bLongTerm : {false, true}) {
        LayerEncodeConfig layer = Layer(kWidth, kHeight, 30, kBitRate, 3);
        layer.Ref.bLongTermRefEnabled = bLongTerm;
        CTestEncoder encoder;
        encoder.Configure({layer});
        // all gets every picture, lower those with t_id 0 and 1, base those with t_id 0, and
        // unlucky the whole base layer but only some of the rest.
        Receiver all, lower, base, unlucky;
        for (const CodedLayer& picture : EncodeScene(encoder, kWidth, kHeight, 120)) {
            EXPECT_TRUE(all.Receive(picture));
            // The order of the operands matters: for a t_id of 2 the left side is already true, so
            // Receive is not called and the picture counts as dropped, not as a failure.
            EXPECT_TRUE(picture.info.t_id > 1 || lower.Receive(picture));
            EXPECT_TRUE(picture.info.t_id > 0 || base.Receive(picture));
            // Base pictures must be decodable whatever was lost above them. For the others the
            // result of Receive is ignored, because a picture they name may have been dropped.
            if (picture.info.base_flag)
                EXPECT_TRUE(unlucky.Receive(picture));
            else if (Noise(picture.info.PicId, 0, 0, 1) != 0)
                unlucky.Receive(picture);
        }
        // With three temporal layers one picture in four is in the base layer: 120 / 4 = 30.
        EXPECT_EQ(base.decoded.size(), 30u);
        EXPECT_TRUE(lower.Agrees(all) && base.Agrees(all) && unlucky.Agrees(all));
    }
}

TEST(Encoder, FollowsNewRatesWithoutAnIdr)
{
    CTestEncoder encoder;
    Receiver receiver;
    int frame = 0;
    // Encodes the next stretch of the same scene and hands it to the one receiver. The count of
    // IDRs must be compared before frame moves on: it is 1 for the stretch that starts at frame 0
    // and 0 for each later one.
    const auto run = [&](int frames) {
        const auto pictures = EncodeScene(encoder, kWidth, kHeight, frames, frame);
        EXPECT_EQ(CountIdrs(pictures), frame == 0);
        frame += frames;
        for (const CodedLayer& picture : pictures)
            EXPECT_TRUE(receiver.Receive(picture));
        return pictures;
    };

    encoder.Configure({Layer(kWidth, kHeight, 30, 240'000, 3)});
    const auto rich = run(90);
    encoder.Configure({Layer(kWidth, kHeight, 30, 60'000, 3)});
    const auto poor = run(90);
    // 90 frames at 30 a second last 3 seconds, so bytes * 8 / 3 is the rate in bits per second.
    // The margins are 15% for the high rate and 20% for the low one.
    EXPECT_NEAR(TotalSize(rich) * 8 / 3, 240'000, 36'000);
    EXPECT_NEAR(TotalSize(poor) * 8 / 3, 60'000, 12'000);
    EXPECT_GT(poor.back().info.average_frame_qp, rich.back().info.average_frame_qp + 5);

    encoder.Configure({Layer(kWidth, kHeight, 15, 240'000, 2)});
    // 41 source frames at half the rate give 20 or 21 pictures, depending on whether the first is
    // coded. Expecting 20 means that the pattern goes on across the new configuration with a
    // skipped frame.
    EXPECT_EQ(run(41).size(), 20u);
    encoder.Configure({Layer(kWidth, kHeight, 15, 240'000, 1)});
    ASSERT_EQ(encoder.Set(OPTION_FRAME_RATE_CONFIG, tovFrameRateConfig{20, 10, {5}}), Code_Ok);
    EXPECT_EQ(run(39).size(), 10u);
    // By now frame is 90 + 90 + 41 + 39 = 260 and the last source frame was 259. The last one
    // coded is 258, hence the - 2.
    EXPECT_GT(Psnr(receiver.decoder.Picture(), MovingScene(kWidth, kHeight, frame - 2)), 35);
}

TEST(Encoder, ANewSizeRestartsOnlyItsOwnLayerAndIdsGoOn)
{
    CTestEncoder encoder;
    encoder.Configure({Layer(80, 48, 30, kBitRate), Layer(kWidth, kHeight, 30, kBitRate)});
    EncodeScene(encoder, kWidth, kHeight, 3);
    encoder.Configure({Layer(80, 48, 30, kBitRate), Layer(120, 72, 30, kBitRate)});
    const auto pictures = EncodeScene(encoder, kWidth, kHeight, 1, 3);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_FALSE(pictures[0].StandsAlone());
    EXPECT_TRUE(pictures[1].StandsAlone());
    // Three frames of two layers used ids 0 to 5, so this frame's pictures are 6 and 7. The new
    // size did not set the count back.
    EXPECT_EQ(pictures[1].info.PicId, 7);
}

// A size that returns takes back the encoder it had: its next IDR goes on with that encoder's idr_pic_id, where a
// new one would start again from the same.
TEST(Encoder, ASizeThatReturnsRestartsWithAnIdrOfItsOwnEncoder)
{
    CTestEncoder encoder;
    encoder.Configure({Layer(kWidth, kHeight, 30, kBitRate)});
    const auto first = EncodeScene(encoder, kWidth, kHeight, 3);
    encoder.Configure({Layer(120, 72, 30, kBitRate)});
    // Pictures must really come out at the other size, or the return below would not follow a
    // switch.
    ASSERT_FALSE(EncodeScene(encoder, kWidth, kHeight, 3, 3).empty());
    encoder.Configure({Layer(kWidth, kHeight, 30, kBitRate)});
    const auto back = EncodeScene(encoder, kWidth, kHeight, 4, 6);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(back.empty());
    ASSERT_TRUE(back.front().StandsAlone());
    EXPECT_NE(back.front().info.IFlag, kTovIFlagNone);

    // Of an IDR picture from an encoder that codes only frames, in 4:2:0 without scaling lists.
    const auto idrOf = [](const CodedLayer& picture) {
        // Collects the SPS and PPS units until the first IDR slice and returns them with its
        // idr_pic_id. The SPS has to come first, since the slice header cannot be read without the
        // length of frame_num.
        std::vector<ByteVector> parameterSets;
        uint32_t frameNumBits = 0;
        for (const ByteVector& nal : picture.nals) {
            codec::CBitReader reader(nal);
            if (NalTypeOf(nal) == 7) {
                const uint32_t profile = reader.Bits(8);
                reader.Bits(16);   // constraints, level_idc
                reader.Unsigned(); // seq_parameter_set_id
                // Only the high profiles carry these fields. For Baseline (66) and Main (77) the
                // next value is already the length of frame_num, so reading them there would shift
                // everything after.
                if (profile >= 100) {
                    EXPECT_EQ(reader.Unsigned(), 1u); // chroma_format_idc
                    reader.Unsigned();                // bit depths
                    reader.Unsigned();
                    reader.Flag();
                    EXPECT_FALSE(reader.Flag()); // seq_scaling_matrix_present_flag
                }
                // The SPS stores log2_max_frame_num_minus4, so a coded 0 means 4 bits.
                frameNumBits = reader.Unsigned() + 4;
            }
            if (NalTypeOf(nal) == 7 || NalTypeOf(nal) == 8) {
                parameterSets.push_back(nal);
            } else if (NalTypeOf(nal) == 5) {
                reader.Unsigned(); // first_mb_in_slice
                reader.Unsigned(); // slice_type
                reader.Unsigned(); // pic_parameter_set_id
                // frame_num is 0 in an IDR picture, and as only frames are coded, idr_pic_id
                // follows it directly.
                EXPECT_EQ(reader.Bits(frameNumBits), 0u);
                const uint32_t idrPicId = reader.Unsigned();
                EXPECT_FALSE(reader.Failed());
                return std::pair(idrPicId, parameterSets);
            }
        }
        ADD_FAILURE() << "no IDR slice";
        return std::pair(UINT32_MAX, parameterSets);
    };
    const auto [firstIdrPicId, firstSets] = idrOf(first.front());
    const auto [backIdrPicId, backSets] = idrOf(back.front());
    // Rules out the value that stands for no slice found; adding 1 to it below would wrap to 0.
    EXPECT_NE(firstIdrPicId, UINT32_MAX);
    EXPECT_EQ(backIdrPicId, firstIdrPicId + 1);
    EXPECT_EQ(backSets, firstSets);

    // A new decoder that gets only the pictures after the return must manage, so they cannot lean
    // on anything sent before. They cover source frames 6 to 9.
    CTestDecoder decoder;
    for (const CodedLayer& picture : back)
        ASSERT_EQ(decoder.Decode(picture.stream), Code_Ok) << "picture " << picture.info.PicId;
    EXPECT_EQ(decoder.Picture().Width(), kWidth);
    EXPECT_GT(Psnr(decoder.Picture(), MovingScene(kWidth, kHeight, 9)), 35);
}

TEST(Encoder, RequestsWaitForTheirLayerAndTouchNoOther)
{
    LayerEncodeConfig periodic = Layer(kWidth, kHeight, 30, kBitRate);
    // The period counts seconds: at 30 frames a second the next IDR after frame 0 is due at frame
    // 30.
    periodic.RA.nPeriod = 1;
    CTestEncoder encoder;
    encoder.Configure({Layer(80, 48, 5, kBitRate), Layer(80, 48, 30, kBitRate, 2), periodic});
    std::vector<int> idrFrames[3];
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 2)
            encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{0});
        if (frame == 9) // There are no long-term references to answer with.
            encoder.Set(OPTION_KEY_PICTURE_REQUEST, tovKeyPictureRequest{1, 0, 1});
        for (const CodedLayer& picture : EncodeScene(encoder, kWidth, kHeight, 1, frame)) {
            if (picture.info.IFlag == kTovIFlagVideoIdr)
                idrFrames[picture.position].push_back(frame);
        }
    }
    // At 5 of 30 frames a second the first layer codes frames 0, 6, 12 and so on, so the request
    // made at frame 2 is answered at 6. The second layer codes every frame and answers at 9
    // itself.
    EXPECT_EQ(idrFrames[0], (std::vector{0, 6}));
    EXPECT_EQ(idrFrames[1], (std::vector{0, 9}));
    EXPECT_EQ(idrFrames[2], (std::vector{0, 30}));
    // The three layers are numbered 0 to 2.
    EXPECT_EQ(encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{3}), Code_InvalidArgument);
}

// Runs one encoder with long-term references against a receiver that gets everything and one that
// loses what a test withholds. The parameter is the number of temporal layers.
class KeyPicture : public testing::TestWithParam<int>
{
protected:
    KeyPicture()
    {
        LayerEncodeConfig layer = Layer(kWidth, kHeight, 30, kBitRate, GetParam());
        layer.Ref.bLongTermRefEnabled = true;
        m_encoder.Configure({layer});
    }

    // With bArrives false the right side is not evaluated, so m_lossy does not see the pictures.
    // With it true each one must be decodable, which means that a test may only let pictures
    // arrive again after an answer to Ask.
    std::vector<CodedLayer> Send(int frames, bool bArrives)
    {
        auto pictures = EncodeScene(m_encoder, kWidth, kHeight, frames, m_nFrame);
        m_nFrame += frames;
        for (const CodedLayer& picture : pictures) {
            EXPECT_TRUE(m_lossless.Receive(picture));
            EXPECT_TRUE(!bArrives || m_lossy.Receive(picture)) << "picture " << picture.info.PicId;
        }
        return pictures;
    }

    // Names the last picture m_lossy decoded, then sends one frame, which must be the answer. When
    // that arrives, Send also proves that its reference is one m_lossy really has.
    CodedLayer Ask(bool bAnswerArrives = true)
    {
        m_encoder.Set(OPTION_KEY_PICTURE_REQUEST, tovKeyPictureRequest{0, 0, m_lossy.lastGoodId});
        const CodedLayer answer = Send(1, bAnswerArrives).at(0);
        EXPECT_TRUE(answer.info.synpoint_flag && answer.info.base_flag);
        return answer;
    }

    // The last picture is compared with the last source frame, so a test must end with a picture
    // that arrives.
    void TearDown() override
    {
        EXPECT_TRUE(m_lossy.Agrees(m_lossless));
        EXPECT_GT(Psnr(m_lossy.decoder.Picture(), MovingScene(kWidth, kHeight, m_nFrame - 1)), 32);
    }

    CTestEncoder m_encoder;
    Receiver m_lossless;
    Receiver m_lossy;
    int m_nFrame = 0;
};

TEST_P(KeyPicture, IsPredictedFromALongTermPictureWheneverTheLossFalls)
{
    // Between 5 and 11 pictures are lost each time (1 gives 5 + 1 = 6, 20 gives 5 + 6 = 11), so
    // losses of different lengths fall at changing places in the sequence.
    for (const int quiet : {1, 2, 7, 20, 33, 45, 70, 3, 64, 101, 38}) {
        Send(quiet, true);
        Send(5 + quiet % 7, false);
        EXPECT_FALSE(Ask().StandsAlone()) << "after frame " << m_nFrame;
    }
    Send(10, true);
}

TEST_P(KeyPicture, IsAnIdrWhenTheLossOutlastsTheLongTermPicture)
{
    Send(10, true);
    Send(100, false);
    EXPECT_TRUE(Ask().StandsAlone());
    // After the IDR a short loss must again be answered by prediction, so long-term references are
    // usable anew.
    Send(10, true);
    Send(10, false);
    EXPECT_FALSE(Ask().StandsAlone());
}

TEST_P(KeyPicture, IsAnIdrWhenTheLastAnswerDidNotHelp)
{
    Send(10, true);
    Send(10, false);
    // As this answer is lost, lastGoodId does not move and the second request names the same
    // picture. That tells the encoder that its first answer was of no use.
    Ask(false);
    EXPECT_TRUE(Ask().StandsAlone());
}

INSTANTIATE_TEST_SUITE_P(TemporalLayers, KeyPicture, testing::Values(1, 2, 3));

TEST(Encoder, TakesEveryFormatAndOnlyTheValidRegion)
{
    // Paints the quadrants only inside the region set below, x 10 to 74 and y 6 to 54, with black
    // around it. Black in an output corner would show that pixels from outside were taken.
    const Painter framed = [](int x, int y) {
        const bool bInside = x >= 10 && x < 75 && y >= 6 && y < 55;
        return bInside ? Quadrants(64, 48, kRed, kGreen, kBlue, kWhite)(x - 10, y - 6) : kBlack;
    };
    for (const tovFormat format : {VIDEOFMT_I420, VIDEOFMT_NV12, VIDEOFMT_NV21, VIDEOFMT_YUYV, VIDEOFMT_UYVY,
                                   VIDEOFMT_BGR24, VIDEOFMT_RGB24, VIDEOFMT_BGRA, VIDEOFMT_RGBA}) {
        CTestPicture source(format, 90, 60, framed, CTestPicture::kBottomUp);
        source.Pic()->Rect = {10, 6, 65, 49};
        CTestEncoder encoder;
        encoder.Configure({Layer(96, 72, 30, kBitRate)});
        CTestDecoder decoder;
        ASSERT_EQ(decoder.Decode(encoder.Encode(source).at(0).stream), Code_Ok);
        // The source is stored bottom up. If that were ignored, the bottom row would come out on
        // top and this corner would not be red.
        EXPECT_LE(Distance(decoder.Picture().ColourAt(0, 0), kRed), 12) << format;
        EXPECT_LE(Distance(decoder.Picture().ColourAt(95, 71), kBlue), 12) << format;
    }
}

TEST(Encoder, ReportsWhatItCannotDo)
{
    CTestEncoder encoder;
    CTestPicture source = MovingScene(kWidth, kHeight, 0);
    encoder.Encode(source);
    EXPECT_EQ(encoder.lastResult, Code_NotReady);

    for (const LayerEncodeConfig& layer :
         {Layer(0, 96, 30, kBitRate), Layer(96, 96, 0, kBitRate), Layer(96, 96, 30, 0), Layer(96, 96, 30, kBitRate, 4)})
        EXPECT_EQ(encoder.Configure({layer}), Code_InvalidArgument);
    EXPECT_EQ(encoder.Configure(std::vector(6, Layer(96, 96, 30, kBitRate))), Code_InvalidArgument);
    ASSERT_EQ(encoder.Configure(std::vector(5, Layer(96, 96, 30, kBitRate))), Code_Ok);

    // Drops the texts of the refused configurations above, so that the one counted below belongs
    // to the bad region.
    encoder.events.texts.clear();
    source.Pic()->Rect.x = 1;
    encoder.Encode(source);
    EXPECT_EQ(encoder.lastResult, Code_InvalidArgument);
    EXPECT_EQ(encoder.events.texts.size(), 1u);
    // A refused picture leaves the encoder usable: the next good one gives a picture for each of
    // the five layers.
    EXPECT_EQ(encoder.Encode(MovingScene(kWidth, kHeight, 0)).size(), 5u);
}

TEST(RoomEncoder, KeepsToProfileLevelAndUnitSize)
{
    struct Case
    {
        tovCodecKind kind;
        tovProfile profile;
        uint8_t levelRow;
        uint8_t profileIdc, levelIdc;
        bool bConstraintSet3;
    };
    CTestPicture noise(VIDEOFMT_I420, 640, 360);
    // The first case is level 1b, which Baseline writes as level_idc 11 with constraint_set3_flag
    // set; the flag alone tells it from level 1.1.
    for (const Case& c : {Case{kTovCodecCamera, kTovProfileBaseline, 1, 66, 11, true},
                          Case{kTovCodecCamera, kTovProfileHigh, 9, 100, 31, false},
                          Case{kTovCodecScreen, kTovProfileMain, 5, 77, 20, false}}) {
        LayerEncodeConfig layer = Layer(640, 360, 15, 20'000'000);
        layer.profile = c.profile;
        layer.level = c.levelRow;
        layer.nSliceBits = 1100;
        CTestEncoder encoder(c.kind);
        ASSERT_EQ(
            encoder.Configure({layer}, 30, c.kind == kTovCodecCamera ? kTovConnectRoomCamera : kTovConnectRoomContent),
            Code_Ok);
        CTestDecoder decoder;

        for (int frame = 0; frame < 8; ++frame) {
            // The top 120 rows get new noise on each frame and the rest stays as it was, so
            // pictures hold both costly and unchanged areas.
            noise.Fill(0, [=](int x, int y) { return 128 + Noise(x, y, y < 120 ? frame : 0, 60); });
            if (frame == 6)
                encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
            const auto pictures = encoder.Encode(noise);
            // The layer runs at 15 of 30 frames a second, so odd frames give no record at all.
            ASSERT_EQ(encoder.lastRecordCount, frame % 2 ? 0u : 1u);
            if (pictures.empty())
                continue;

            const auto& nals = pictures[0].nals;
            for (const ByteVector& nal : nals) {
                // The limit set in nSliceBits is checked in bytes, and parameter sets are held to
                // it as well as slices.
                EXPECT_LE(nal.size(), 1100u);
                EXPECT_TRUE((std::set{1, 5, 7, 8}.contains(NalTypeOf(nal))));
            }
            EXPECT_EQ(decoder.DecodeNals(nals), Code_Ok);
            // True for frames 0 and 6, the first picture and the requested IDR, which both begin
            // with SPS and PPS.
            if (frame % 6 == 0) {
                EXPECT_EQ(NalTypeOf(nals[1]), 8);
                // After the header byte an SPS holds profile_idc, the constraint flags, where 0x10
                // is constraint_set3_flag, and level_idc.
                EXPECT_EQ(std::tuple(nals[0][1], (nals[0][2] & 0x10) != 0, nals[0][3]),
                          std::tuple(c.profileIdc, c.bConstraintSet3, c.levelIdc));
            }
        }
    }
}

TEST(RoomEncoder, TurnsThePixelsAndKeepsTheirShape)
{
    const CTestPicture source(VIDEOFMT_I420, kWidth, kHeight, Quadrants(kWidth, kHeight, kRed, kGreen, kBlue, kWhite));
    const auto send = [&](int width, int height, tovRotation rotation) {
        CTestEncoder encoder;
        encoder.Configure({Layer(width, height, 30, kBitRate)}, 30, kTovConnectRoomCamera);
        CTestDecoder decoder;
        EXPECT_EQ(decoder.DecodeNals(encoder.Encode(source, true, rotation).at(0).nals), Code_Ok);
        return decoder.Picture();
    };
    // The quadrants go clockwise from red at the top left. Half a turn brings blue there, a
    // quarter turn clockwise brings white up from the bottom left.
    EXPECT_LE(Distance(send(kWidth, kHeight, kTovRotate180).ColourAt(4, 4), kBlue), 12);
    EXPECT_LE(Distance(send(kHeight, kWidth, kTovRotate90).ColourAt(4, 4), kWhite), 12);

    // Turned on its side the picture is 96x160 and must fit a height of 96: its width becomes 96 *
    // 96 / 160 = 57.6, centred from about x 51 to 109. So 40 lies in the black bar and 64 in the
    // picture.
    const CTestPicture between = send(kWidth, kHeight, kTovRotate270);
    EXPECT_LE(Distance(between.ColourAt(40, 4), kBlack), 12);
    EXPECT_LE(Distance(between.ColourAt(64, 4), kGreen), 12);
}

} // namespace
} // namespace vantu::test
