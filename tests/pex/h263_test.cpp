/*
 * Encodes six frames of a moving scene as H.263 and checks what a decoder returns for each picture
 * when the stream is whole, entered late, cut short or reported as damaged. The fixture's
 * constructor fills the list of encoded pictures anew for each test, so a test may damage its own
 * copy. Pictures must be decoded in order, since an error lasts until the next intra picture.
 */
#include "tov/support/codecs.h"
#include "tov/support/scenes.h"

#include <gtest/gtest.h>

namespace vantu::test {
namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 144;

class H263Codec : public testing::Test
{
protected:
    // Pictures 0 and 4 are intra pictures.
    H263Codec()
    {
        CTestEncoder encoder{H263()};
        // Baseline H.263 has only a few fixed picture sizes: 176x144 is one, 100x100 is not. The
        // refusal must leave the encoder fit to be configured again.
        EXPECT_EQ(encoder.Configure({Layer(100, 100, 30, 600'000)}), Code_InvalidArgument);
        EXPECT_EQ(encoder.Configure({Layer(kWidth, kHeight, 30, 600'000)}), Code_Ok);
        for (int frame = 0; frame < 6; ++frame) {
            if (frame == 4)
                encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
            m_pictures.push_back(encoder.Encode(MovingScene(kWidth, kHeight, frame)).at(0).stream);
        }
    }

    // Uses the fixture's one decoder, whose state carries over from call to call.
    std::vector<tovResult> DecodeFrom(size_t first)
    {
        std::vector<tovResult> results;
        for (size_t i = first; i < m_pictures.size(); ++i)
            results.push_back(m_decoder.Decode(m_pictures[i]));
        return results;
    }

    std::vector<ByteVector> m_pictures;
    CTestDecoder m_decoder{H263()};
};

TEST_F(H263Codec, EachPictureComesAtOnce)
{
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        ASSERT_EQ(m_decoder.Decode(m_pictures[i]), Code_Ok);
        EXPECT_GT(Psnr(m_decoder.Picture(), MovingScene(kWidth, kHeight, i)), 32);
    }
    const tovPic& pic = m_decoder.pic;
    // For 176x144 the three planes need at least 25344 * 3 / 2 = 38016 bytes.
    EXPECT_GE(pic.Length[0] + pic.Length[1] + pic.Length[2], kWidth * kHeight * 3u / 2);
}

TEST_F(H263Codec, NothingComesBeforeTheFirstIntraPicture)
{
    EXPECT_EQ(DecodeFrom(2), (std::vector<tovResult>{Code_StateLost, Code_StateLost, Code_Ok, Code_Ok}));
}

TEST_F(H263Codec, DamageLastsUntilAnIntraPicture)
{
    m_pictures[2].resize(m_pictures[2].size() / 2);
    EXPECT_EQ(DecodeFrom(0),
              (std::vector<tovResult>{Code_Ok, Code_Ok, Code_StateLost, Code_StateLost, Code_Ok, Code_Ok}));
    EXPECT_EQ(m_decoder.events.texts.size(), 2u);
}

TEST_F(H263Codec, ALossThatItIsToldOfLastsUntilAnIntraPicture)
{
    // A loss reported before picture 2 costs pictures 2 and 3; reported just before intra picture
    // 4, it costs none.
    const std::pair<size_t, std::vector<tovResult>> kCases[] = {
        {2, {Code_Ok, Code_Ok, Code_StateLost, Code_StateLost, Code_Ok, Code_Ok}},
        {4, {Code_Ok, Code_Ok, Code_Ok, Code_Ok, Code_Ok, Code_Ok}},
    };
    const uint32_t ulLost = 1;
    for (const auto& [nLostBefore, expected] : kCases) {
        CTestDecoder decoder{H263()};
        std::vector<tovResult> results;
        for (size_t i = 0; i < m_pictures.size(); ++i) {
            if (i == nLostBefore)
                EXPECT_EQ(decoder->Set(OPTION_OCCUR_BS_ERROR, &ulLost), Code_Ok);
            results.push_back(decoder.Decode(m_pictures[i]));
        }
        EXPECT_EQ(results, expected) << nLostBefore;
        EXPECT_GT(Psnr(decoder.Picture(), MovingScene(kWidth, kHeight, 5)), 32);
    }
}

} // namespace
} // namespace vantu::test
