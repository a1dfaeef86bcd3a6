/*
 * Checks how CRecordParamGen and CShareVideoRecordParamGen turn the layers sent to the network
 * into a configuration for recording. A test sets the raw format and the record flag, and the
 * sharing test a ladder too, then passes the sent sizes through Send. The outcome is read from the
 * last layer of the record configuration, from the layer predicates or from the IDR requests. A
 * generator keeps state between configurations, so the order of the calls on one matters.
 */
#include "send/control/record_param_gen.h"
#include "send/ladders.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

class RecordParamGenTest : public testing::Test
{
protected:
    // Gives the extra layer's size, or an empty one.
    Resolution Send(CRecordParamGen& generator, const std::vector<Resolution>& sizes, float fFps = 30)
    {
        m_base.Start(kTovConnectLayered, 0, fFps);
        // Long-term references are on in each sent layer so that a test can see the record
        // configuration switch them off.
        for (const Resolution size : sizes)
            m_base.AddLayer(size, fFps, 100'000).Ref.bLongTermRefEnabled = 1;
        generator.SetCurrentEncodeConfig(m_base);
        generator.GetRecordEncodeCofig();
        // The empty size stands for a null record configuration, which is how the tables below say
        // that nothing is added.
        return generator.GetRecordConfig() ? SizeOf(Layers(*generator.GetRecordConfig()).back()) : Resolution{};
    }

    COwnedEncodeConfig m_base;
};

TEST_F(RecordParamGenTest, AddsALayerOnlyWhileTheSentOnesAreSmall)
{
    // For 720p input with 180p on top, the extra layer is 360p. Under kPerfOverloaded it is only
    // 180p, so a sent 180p leaves nothing to add. A sent 270p, three sent layers or
    // kConnectNoTemporalLayers also rule it out.
    const struct
    {
        Resolution raw;
        std::vector<Resolution> sent;
        uint32_t ulPerfProfile;
        uint32_t ulConnectType;
        Resolution extra;
    } cases[] = {
        {kSize720p, {kSize90p, kSize180p}, kPerfKeep, kConnectMultiLayer, kSize360p},
        {{400, 300}, {{256, 144}}, kPerfKeep, kConnectMultiLayer, kSize180p},
        {kSize720p, {{256, 144}}, kPerfOverloaded, kConnectMultiLayer, kSize180p},
        {kSize720p, {kSize180p}, kPerfOverloaded, kConnectMultiLayer, {}},
        {kSize720p, {kSize270p}, kPerfKeep, kConnectMultiLayer, {}},
        {kSize720p, {{80, 46}, kSize90p, kSize180p}, kPerfKeep, kConnectMultiLayer, {}},
        {kSize720p, {kSize180p}, kPerfKeep, kConnectNoTemporalLayers, {}},
    };
    for (const auto& c : cases) {
        CRecordParamGen generator;
        generator.SetEncodeParamList({}, MakeInfo(c.ulConnectType));
        generator.UpdateRawVideoFormat(c.raw, 30);
        generator.SetPerfProfile(c.ulPerfProfile);
        // The same generator runs with the flag off first, which shows that the flag alone brings
        // the extra layer.
        EXPECT_EQ(Send(generator, c.sent), Resolution{});
        generator.SetRecordSelfFlag(true);
        EXPECT_EQ(Send(generator, c.sent), c.extra) << &c - cases;
    }
}

TEST_F(RecordParamGenTest, TheRecordingConfigurationIsSimulcastAtOneFrameASecondOrMore)
{
    CRecordParamGen generator;
    generator.SetRecordSelfFlag(true);
    generator.UpdateRawVideoFormat(kSize720p, 0.5f);
    Send(generator, {kSize180p}, 0.5f);

    // The reference is read again after the next update, so this relies on the generator changing
    // its configuration in place.
    const EncodeConfig& config = *generator.GetRecordConfig();
    EXPECT_EQ(config.nConnectMode, kTovConnectLayeredRecording);
    EXPECT_EQ(config.pLayers[0].Ref.bLongTermRefEnabled, 0u);
    EXPECT_EQ(config.pLayers[1].bitrate, 700'000u);
    EXPECT_TRUE(config.nActualFrameRate == 1 && config.pLayers[0].fps == 1 && config.pLayers[1].fps == 1);
    EXPECT_TRUE(generator.IsExtraRecordLayer(1) && !generator.IsRecordLayer(0));

    // Only the raw rate changes; the sent configuration still says 0.5. The update reports no new
    // configuration, yet the extra layer's rate moves from 1 to 24, below the raw 30.
    generator.UpdateRawVideoFormat(kSize720p, 30);
    EXPECT_FALSE(generator.GetRecordEncodeCofig());
    EXPECT_FLOAT_EQ(config.pLayers[1].fps, 24);
}

TEST_F(RecordParamGenTest, ALayerThatChangesHandsNeedsAnIdrPicture)
{
    CRecordParamGen generator;
    generator.SetRecordSelfFlag(true);
    generator.UpdateRawVideoFormat(kSize720p, 30);
    // The steps share one generator, so each row is judged against the one before it. Bit 1 is
    // spatial layer 1, which is 360p when it is sent second. Replacing 180p by 90p hands no layer
    // over and so asks for nothing.
    const std::pair<std::vector<Resolution>, SpatialLayerSet> steps[] = {
        {{kSize180p, kSize360p, kSize720p}, 0b000},
        {{kSize180p, kSize360p}, 0b010}, // the recorder moves down
        {{kSize180p}, 0b010},            // 360p leaves the network
        {{kSize90p}, 0b000},
        {{kSize180p, kSize360p}, 0b010}, // and returns to it
    };
    for (const auto& [sizes, idrLayers] : steps) {
        Send(generator, sizes);
        EXPECT_EQ(generator.TakeIdrRequests(), idrLayers);
    }
}

TEST_F(RecordParamGenTest, SharingTakesItsSizeFromTheLadder)
{
    const auto extraFor = [&](const std::vector<Resolution>& ladderSizes, const std::vector<Resolution>& sent) {
        std::vector<EncodeParam> levels;
        for (const Resolution size : ladderSizes)
            levels.push_back(MakeLevel({{size, 25, 100'000}}));
        // A new generator for each call keeps one ladder from influencing the next result.
        CShareVideoRecordParamGen generator;
        generator.SetEncodeParamList(levels, MakeInfo(kConnectMultiLayer));
        generator.SetRecordSelfFlag(true);
        generator.UpdateRawVideoFormat(kSize720p, 30);
        return Send(generator, sent);
    };
    EXPECT_EQ(extraFor({{320, 200}, {560, 350}, {640, 400}, {1280, 800}}, {{320, 200}}), (Resolution{640, 400}));
    // Half of 1366x766 is 683x383, and the expected 684x384 is the next even size up. In the line
    // above, half of 1280x800 is even already.
    EXPECT_EQ(extraFor({kSize180p, {1366, 766}}, {kSize180p}), (Resolution{684, 384}));
    EXPECT_EQ(extraFor({kSize180p, kSize360p}, {kSize360p}), Resolution{});
    EXPECT_EQ(extraFor({kSize180p}, {kSize180p}), Resolution{});
    // Five sent layers leave no extra one, although the ladder still has 360p above them.
    EXPECT_EQ(extraFor({kSize180p, kSize360p}, std::vector(5, kSize180p)), Resolution{});
}

} // namespace
} // namespace vantu
