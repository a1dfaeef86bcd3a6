/*
 * Runs a temporally layered screen encoder against simulated viewers, and a desktop encoder
 * against plain decoders, to check what is sent when a screen changes, rests, scrolls or loses
 * pictures. In the sharing tests Subscribe sets the layers' rates, then Share draws the screen,
 * encodes it and hands each picture to the chosen viewers, which refuse what breaks the rules of
 * admission. Encoder, viewers, glyph count and key id live on in the fixture, so a viewer left out
 * of one Share has missed those pictures in the next. SeesScreen compares a viewer's last decoded
 * picture with the current screen.
 */
#include "support/codecs.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <set>

namespace vantu::test {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr int kQp = 30;

// Applies the rules by which the engine admits sharing pictures, and decodes what passes.
class CViewer
{
public:
    explicit CViewer(int nTopLayer) : m_nTopLayer(nTopLayer) {}

    // Whether it is content: the picture was not for it, or was decoded.
    bool Receive(const CodedLayer& picture, uint16_t uKeyId)
    {
        const BsExt& info = picture.info;
        if (info.t_id > m_nTopLayer)
            return true;
        // An unflagged picture is admitted only under the key picture this viewer decoded itself.
        // Before that m_keyId is empty, which equals no id, and m_decoded holds no reference, so a
        // fresh viewer can only start on a flagged picture that stands alone.
        bool bGood = (info.IFlag != kTovIFlagNone || m_keyId == uKeyId) &&
                     (picture.StandsAlone() || m_decoded[info.t_id].contains(info.RefPicId));
        // A picture of layer 2 needs the last arrivals of layers 0 and 1 to have been decoded. The
        // flags start out false, so nobody can begin in an upper layer.
        for (int lower = 0; lower < info.t_id; ++lower)
            bGood &= m_bLastDecoded[lower];
        bGood = bGood && decoder.Decode(picture.stream) == Code_Ok;

        // A refusal counts too: it bars the layers above until this one decodes again.
        m_bLastDecoded[info.t_id] = bGood;
        if (bGood) {
            m_decoded[info.t_id].insert(info.PicId);
            ++shown;
            if (info.t_id == 0 && info.IFlag != kTovIFlagNone)
                m_keyId = info.PicId;
        }
        return bGood;
    }

    CTestDecoder decoder{kTovCodecScreen};
    int shown = 0;

private:
    int m_nTopLayer;
    std::optional<uint16_t> m_keyId;
    std::set<uint16_t> m_decoded[kTovMaxTemporalLayers];
    bool m_bLastDecoded[kTovMaxTemporalLayers] = {};
};

class Sharing : public testing::Test
{
protected:
    void Subscribe(std::vector<float> rates, uint32_t ulKeyPeriod = 0)
    {
        LayerEncodeConfig layer = Layer(kWidth, kHeight, 15, 0, rates.size());
        // Points into the by-value parameter, so Configure has to run before this method returns.
        layer.temporal_fps = rates.data();
        layer.nFixQp = kQp;
        layer.RA = {ulKeyPeriod, kTovRandomAccessKey};
        layer.Ref = {16, false, true};
        ASSERT_EQ(m_encoder.Configure({layer}, 15), Code_Ok);
    }

    // Types into the screen or lets it stand. Every viewer must be content with every picture.
    std::vector<CodedLayer> Share(int frames, bool bTyping, std::vector<CViewer*> viewers)
    {
        std::vector<CodedLayer> all;
        for (int frame = 0; frame < frames; ++frame) {
            m_nGlyphs += bTyping;
            const auto pictures = m_encoder.Encode(Screen(), bTyping);
            EXPECT_LE(pictures.size(), 1u);
            for (const CodedLayer& picture : pictures) {
                // Updated whoever is listening, so a viewer that missed a key picture keeps an
                // older id and refuses the unflagged pictures that follow.
                if (picture.info.t_id == 0 && picture.info.IFlag != kTovIFlagNone)
                    m_uKeyId = picture.info.PicId;
                for (CViewer* pViewer : viewers)
                    EXPECT_TRUE(pViewer->Receive(picture, m_uKeyId)) << "picture " << picture.info.PicId;
                EXPECT_EQ(picture.info.average_frame_qp, kQp);
                all.push_back(picture);
            }
        }
        return all;
    }

    CTestPicture Screen() const { return TextScreen(kWidth, kHeight, m_nGlyphs, m_nPage); }

    // One missing pixel would be a difference of over 200.
    bool SeesScreen(const CViewer& viewer) const
    {
        const CTestPicture screen = Screen();
        return viewer.decoder.Picture().WorstError([&](int x, int y) { return screen.ColourAt(x, y); }) < 120;
    }

    CTestEncoder m_encoder{kTovCodecScreen};
    CViewer m_slow{0}, m_medium{1}, m_fast{2};
    const std::vector<CViewer*> m_everyone{&m_slow, &m_medium, &m_fast};
    // A text line counts 200 / 8 + 1 = 26 glyphs, the last of them outside the picture, and nine
    // lines begin within the height. Glyph 232 is thus the last to show, and a count of 1000 fills
    // the screen.
    int m_nGlyphs = 20;
    int m_nPage = 0;
    uint16_t m_uKeyId = 0;
};

TEST_F(Sharing, EachRateGetsItsShareAndReachesTheFinalScreen)
{
    Subscribe({1, 5, 15});
    EXPECT_EQ(Share(60, true, m_everyone).at(0).info.IFlag, kTovIFlagScreenIdr);
    // Sixty frames at 15 a second are four seconds, hence 4 pictures at rate 1, 20 at rate 5 and
    // 60 at rate 15.
    EXPECT_EQ(m_slow.shown, 4);
    EXPECT_NEAR(m_medium.shown, 20, 1);
    EXPECT_EQ(m_fast.shown, 60);
    EXPECT_TRUE(SeesScreen(m_fast));
    EXPECT_FALSE(SeesScreen(m_slow));

    EXPECT_LE(Share(15, false, m_everyone).size(), 2u);
    EXPECT_TRUE(SeesScreen(m_slow) && SeesScreen(m_medium) && SeesScreen(m_fast));

    const auto heartbeats = Share(60, false, m_everyone);
    ASSERT_EQ(heartbeats.size(), 2u);
    EXPECT_LT(heartbeats[1].stream.size(), 100u);
}

TEST_F(Sharing, NoPixelOfAGlyphIsLeftBehind)
{
    Subscribe({15});
    // Goes from 21 to 170 glyphs, so the screen never fills up. At a count of 26 the new glyph
    // lies in the hidden cell, and an unchanged screen is announced as changed.
    for (int glyph = 0; glyph < 150; ++glyph) {
        Share(1, true, {&m_fast});
        ASSERT_TRUE(SeesScreen(m_fast)) << glyph;
    }
}

TEST_F(Sharing, NoPixelIsLeftBehindInPartialMacroblocks)
{
    Subscribe({15});
    m_nGlyphs = 1000;
    for (int step = 0; step < 40; ++step) {
        const CTestPicture screen = Screen();
        // Both sides leave 8 when divided by 16. Even steps put a dot in row 117, within the cut
        // macroblocks from row 112 on; odd steps use column 198, within those from column 192 on.
        // The dots fall into white gaps: step 2 gives x = 15, and 15 % 8 = 7 is beyond the six
        // columns of ink.
        const int x = step % 2 ? kWidth - 2 : 8 * (step / 2) + 7;
        const int y = step % 2 ? 14 * (step / 5) + 12 : kHeight - 3;
        // At gives write access even to a const picture. As Screen() draws afresh, the previous
        // dot vanishes when this one appears, and the decoder must follow both changes.
        screen.At(0, x, y) = 16;
        ASSERT_EQ(m_fast.decoder.Decode(m_encoder.Encode(screen).at(0).stream), Code_Ok);
        ASSERT_LT(m_fast.decoder.Picture().WorstError([&](int u, int v) { return screen.ColourAt(u, v); }), 120)
            << step;
    }
}

TEST_F(Sharing, ANewSlideIsCodedOnceAndIsNoKeyPicture)
{
    Subscribe({1, 5, 15});
    m_nGlyphs = 1000;
    Share(20, false, m_everyone);
    ++m_nPage;
    const auto pictures = Share(1, true, m_everyone);
    EXPECT_EQ(pictures.at(0).info.IFlag, kTovIFlagNone);
    EXPECT_FALSE(pictures.at(0).info.synpoint_flag);
    // Receive accepts pictures of higher layers without decoding them, so this also shows that the
    // slide went out in layer 0.
    EXPECT_TRUE(SeesScreen(m_slow));
    EXPECT_TRUE(Share(20, false, m_everyone).empty());
}

TEST_F(Sharing, SubscriptionsComeAndGoWithoutAKeyPicture)
{
    Subscribe({15});
    Share(10, true, m_everyone);
    for (const std::vector<float>& rates : {std::vector{1.f, 5.f, 15.f}, {5, 15}, {1, 5, 15}, {15}}) {
        Subscribe(rates);
        // Seventeen frames are more than a second, which gives even a layer of rate 1 its turn.
        Share(17, true, m_everyone);
        EXPECT_TRUE(SeesScreen(m_fast));
    }
    // Holds only if no flagged picture of layer 0 had an id other than 0, so nothing but the very
    // first can have been one.
    EXPECT_EQ(m_uKeyId, 0);
}

TEST_F(Sharing, ALossInAnUpperLayerIsMendedWithoutTheLowerOnes)
{
    Subscribe({1, 5, 15});
    Share(17, true, m_everyone);
    Share(6, true, {&m_slow});
    m_encoder.Set(OPTION_KEY_PICTURE_REQUEST, tovKeyPictureRequest{0, 1, 16});

    // The screen is at rest, yet a picture must come. The medium viewer takes it only if it stands
    // alone or refers to a layer 1 picture decoded before the loss.
    const BsExt answer = Share(1, false, m_everyone).at(0).info;
    EXPECT_EQ(answer.t_id, 1);
    EXPECT_TRUE(answer.synpoint_flag);
    EXPECT_TRUE(SeesScreen(m_medium));
    Share(20, true, m_everyone);
    EXPECT_EQ(m_uKeyId, 0);
}

TEST_F(Sharing, ANewAttendeeCanStartOnAStillScreen)
{
    EXPECT_EQ(m_encoder.Set(OPTION_NEW_ATTENDEE_KEY_PICTURE_REQUEST, tovNewAttendeeRequest{7, 9}), Code_Ok);
    Subscribe({1, 5, 15});
    Share(20, true, {&m_medium});
    m_encoder.Set(OPTION_NEW_ATTENDEE_KEY_PICTURE_REQUEST, tovNewAttendeeRequest{});
    // The fast viewer has decoded nothing so far, so what lets it in must be a flagged,
    // stand-alone picture of layer 0, although no region changed.
    Share(1, false, m_everyone);
    EXPECT_TRUE(SeesScreen(m_fast));
    Share(20, true, m_everyone);
}

TEST_F(Sharing, PeriodicKeyPicturesLetAFreshViewerIn)
{
    Subscribe({1, 5, 15}, 2);
    // Thirty frames at 15 a second last the two seconds of the key period, so the next frame is
    // due to be a key picture.
    Share(30, true, {&m_medium});
    EXPECT_EQ(Share(20, true, m_everyone).at(0).info.IFlag, kTovIFlagScreenKey);
}

TEST_F(Sharing, RegionsOutsideThePictureChangeNothing)
{
    Subscribe({15});
    // Gets the first picture out of the way, so that afterwards only a region that counts yields
    // output.
    Share(2, true, {});
    const auto produces = [&](tovRect region) {
        RegionList regions{&region, 1};
        CTestPicture screen = Screen();
        screen.Attach(regions);
        EncodedOutput output;
        return m_encoder->Encode(screen.Pic(), &output) == Code_Ok && output.Layers[0].Bs.UsedLen > 0;
    };
    // The first region has no width, the second begins one column past the last, and the third
    // covers columns -9 to -1.
    EXPECT_FALSE(produces({5, 5, 0, 9}) || produces({kWidth, 0, 9, 9}) || produces({-9, 0, 9, 9}));
    // Rows -5 to 0 leave just the top row inside the picture.
    EXPECT_TRUE(produces({-5, -5, INT32_MAX, 6}));
}

TEST(SharedPage, ScrollsAsCheaplyAbovePartialMacroblocks)
{
    const auto scrollingCost = [](int height) {
        LayerEncodeConfig layer = Layer(kWidth, height, 30, 0);
        layer.nFixQp = kQp;
        CTestEncoder encoder(kTovCodecScreen);
        encoder.Configure({layer});
        const CTestPicture page = TextScreen(kWidth, 2 * height, 1000);
        CTestPicture window = TextScreen(kWidth, height, 0);
        size_t bytes = 0;
        for (int top = 0; top < 100; top += 4) {
            window.Fill(0, [&](int x, int y) { return page.At(0, x, top + y); });
            const size_t size = encoder.Encode(window).at(0).stream.size();
            // The first picture has nothing to scroll from and would drown the cost of the 24 that
            // follow.
            bytes += top > 0 ? size : 0;
        }
        return bytes;
    };
    EXPECT_LT(scrollingCost(120), 1.15 * scrollingCost(128));
}

TEST(Desktop, OddAndTinySizesArriveUnscaled)
{
    for (const auto& [width, height] : {std::pair{201, 121}, {200, 121}, {7, 3}}) {
        LayerEncodeConfig layer = Layer(width, height, 0.5f, 500'000);
        layer.level = 16;
        CTestEncoder encoder(kTovCodecScreenHardware);
        ASSERT_EQ(encoder.Configure({layer}, 0.5f, kTovConnectDesktop), Code_Ok);
        const CTestPicture screen = TextScreen(width, height, 1000);
        const CodedLayer picture = encoder.Encode(screen).at(0);
        EXPECT_EQ(picture.info.IFlag, kTovIFlagScreenIdr);

        CTestDecoder decoder(kTovCodecScreen);
        CTestDecoder parser(kTovCodecScreen, kTovModeParse);
        ASSERT_EQ(decoder.Decode(picture.stream), Code_Ok);
        ASSERT_EQ(parser.Decode(picture.stream), Code_Ok);
        // The lowest bit of the OR is clear only if both numbers are even. Size is the coded area,
        // while Rect keeps odd sides such as 201 by 121.
        EXPECT_EQ((decoder.pic.Size.Width | decoder.pic.Size.Height) % 2, 0u);
        EXPECT_EQ(std::pair(parser.pic.Rect.Width, parser.pic.Rect.Height), std::pair(width, height));
        // Psnr returns 0 for unequal sizes, so this checks the decoded width and height as well.
        EXPECT_GT(Psnr(decoder.Picture(), screen), 32);
    }
}

TEST(Desktop, AStillScreenSharpensAndThenRestsUnlessAskedFor)
{
    CTestEncoder encoder(kTovCodecScreen);
    encoder.Configure({Layer(kWidth, kHeight, 15, 60'000)}, 15, kTovConnectDesktop);
    CTestDecoder decoder(kTovCodecScreen);
    const CTestPicture screen = TextScreen(kWidth, kHeight, 1000);
    ASSERT_EQ(decoder.Decode(encoder.Encode(screen).at(0).stream), Code_Ok);
    const double firstQuality = Psnr(decoder.Picture(), screen);

    int latePictures = 0;
    for (int frame = 1; frame < 150; ++frame) {
        for (const CodedLayer& picture : encoder.Encode(screen, false)) {
            EXPECT_EQ(decoder.Decode(picture.stream), Code_Ok);
            latePictures += frame >= 120;
        }
    }
    EXPECT_GT(Psnr(decoder.Picture(), screen), firstQuality + 3);
    EXPECT_EQ(latePictures, 1);

    ASSERT_EQ(encoder.Set(OPTION_UNCHANGED_PICTURE, 0u), Code_Ok);
    // at() throws on an empty result, so the unchanged picture must be coded this time.
    EXPECT_EQ(decoder.Decode(encoder.Encode(screen, false).at(0).stream), Code_Ok);
}

TEST(Desktop, AFilmDoesNotBecomeASlideShow)
{
    CTestEncoder encoder(kTovCodecScreen);
    encoder.Configure({Layer(kWidth, kHeight, 30, 200'000)}, 30, kTovConnectDesktop);
    const auto countIdrs = [&](int firstFrame, int step) {
        int idrs = 0;
        for (int i = 0; i < 40; ++i) {
            for (const CodedLayer& picture : encoder.Encode(MovingScene(kWidth, kHeight, firstFrame + step * i)))
                idrs += picture.StandsAlone();
        }
        return idrs;
    };
    // The three calls share one encoder and continue each other, so their order matters: the first
    // ends at scene frame 195, the second runs from 200 to 395, and the third stands still at 400.
    EXPECT_GT(countIdrs(0, 5), 1);
    EXPECT_EQ(countIdrs(200, 5), 0);
    EXPECT_EQ(countIdrs(400, 0), 1); // back in screen mode
}

TEST(Desktop, SlowOneLargerThanH264AllowsIsSentSmaller)
{
    CTestEncoder encoder(kTovCodecScreen);
    ASSERT_EQ(encoder.Configure({Layer(7680, 2160, 5, 5'000'000)}, 5, kTovConnectDesktop), Code_Ok);
    CTestDecoder parser(kTovCodecScreen, kTovModeParse);
    ASSERT_EQ(parser.Decode(encoder.Encode(TextScreen(320, 90, 0)).at(0).stream), Code_Ok);
    // The layer has 480 x 135 = 64800 macroblocks. Three quarters of each side make 360 x 102, the
    // last row being partial, which is 36720 and just below the 36864 that H.264 level 5.1 allows.
    EXPECT_NEAR(parser.pic.Rect.Width, 5760, 40);
    EXPECT_NEAR(parser.pic.Rect.Height, 1620, 12);
}

} // namespace
} // namespace vantu::test
