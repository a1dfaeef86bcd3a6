/*
 * Tests how the two send controllers choose a level of the encoding ladder and the configuration
 * that goes with it. One fixture template serves both: it feeds a controller with bandwidth,
 * feedback, quantisers and processor load, moves a manual clock, and asks for the configuration as
 * the next frame would. Time passes only where a test advances that clock, so the expected levels
 * are exact. Setup order matters, since a controller needs a ladder, then a subscription, then the
 * capture format. Two longer checks, a random walk and one of the traces, run for both
 * controllers.
 */
#include "send/control/share_video_controller.h"
#include "send/ladders.h"
#include "support/manual_clock.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

namespace vantu {
namespace {

// The index of the last level; the ladder has kTop + 1 of them.
constexpr uint32_t kTop = 11;
constexpr uint32_t kFast = 2'000'000;

template <class Controller>
class ControllerFixture : public testing::Test
{
protected:
    // Brings the controller to a configured state. The ladder has to come first, because without
    // it no subscription is accepted, and the capture format is refused until there is one. A
    // second call needs a different ladder or info, as the same pair is turned down and the
    // assertion fails.
    void Start(uint32_t ulConnectType, uint32_t ulBandwidth, Resolution capture = kSize720p)
    {
        ASSERT_TRUE(m_controller.SetEncodeParamList(m_ladder, MakeInfo(ulConnectType, capture)));
        m_controller.UpdateNetworkBandwidth(ulBandwidth, 0, Link::kUp);
        m_controller.UpdateNetworkBandwidth(ulBandwidth, 0, Link::kDown);
        ASSERT_TRUE(m_controller.UpdateLevelThresold(static_cast<uint32_t>(m_ladder.size() - 1)));
        ASSERT_TRUE(m_controller.UpdateRawVideoFormat(capture, 30));
        ASSERT_TRUE(m_controller.GetNewEncodeParam());
        Report(ulBandwidth);
    }

    // As the next frame would see it.
    const EncodeConfig& Config()
    {
        m_controller.GetNewEncodeParam();
        // The pointer is null until the controller is configured, so this may be used only after
        // Start or its equivalent. The level is stored in m_ulLevel along the way.
        return *m_controller.GetCurrentEncodeLevel(&m_ulLevel);
    }
    const LayerEncodeConfig& Top() { return Layers(Config()).back(); }
    // The comma makes Config() refresh m_ulLevel before it is read.
    uint32_t Level() { return Config(), m_ulLevel; }

    uint32_t Report(uint32_t ulBandwidth, Link link = Link::kUp)
    {
        m_controller.UpdateNetworkBandwidth(ulBandwidth, 0, link);
        return Level();
    }

    // Lets a little more than a second pass, in which 80 kbit were built.
    uint32_t Second(uint32_t ulPassPercent = 100, std::optional<uint8_t> qp = {})
    {
        // The quantiser is reported before and after the clock moves, so that the second report
        // arrives when more than a second has gone by. Without a quantiser the span is empty.
        for (int i = 0; i < 2; ++i) {
            const EncodedLayer layer{.uAverageQp = qp.value_or(0)};
            m_controller.UpdateFrameQpInfo(std::span(&layer, qp ? 1 : 0));
            m_clock.Advance(i == 0 ? 1001 : 0);
        }
        // 10000 bytes are the 80 kbit built; 100 times the percentage is the part that passed, so
        // 75 gives 7500 bytes.
        m_controller.UpdateSwitchFeedback({10000, 100 * ulPassPercent, 0, 1001}, Link::kUp);
        return Level();
    }

    std::vector<uint32_t> Seconds(int nCount, uint32_t ulPassPercent = 100, std::optional<uint8_t> qp = {})
    {
        std::vector<uint32_t> levels;
        while (nCount-- > 0)
            levels.push_back(Second(ulPassPercent, qp));
        return levels;
    }

    // Reports the processor's state, then fetches the configuration so that the change takes
    // effect before the test looks.
    void Load(uint32_t ulProfile)
    {
        m_controller.UpdatePerfCtrlInfo({ulProfile, 2, 0, 0});
        Config();
    }

    // Whatever a host does, in whatever order, the level must stay within the subscription.
    void WalkAtRandom()
    {
        ConfigrateTrace(0, 0, nullptr);
        // A fixed seed, so that a failing step number can be reproduced with the same build.
        std::mt19937 random(1);
        const auto below = [&](uint32_t ulLimit) { return static_cast<uint32_t>(random() % ulLimit); };
        const auto anyLink = [&] { return below(2) ? Link::kUp : Link::kDown; };
        const Resolution sizes[] = {{2, 2}, kSize180p, kSize540p, kSize720p};
        uint32_t ulSubscribed = 0;
        m_controller.EnableHardwareAcceleration(true);

        for (int i = 0; i < 20000; ++i) {
            m_clock.Advance(below(400));
            // Reaches kTop + 1, one more than the ladder allows, so refusals are part of the walk.
            const uint32_t ulLevel = below(kTop + 2);
            // Changes every 200 steps between fine and coarse, long enough for averages to follow.
            const EncodedLayer layer{.uAverageQp = static_cast<uint8_t>(i / 200 % 2 ? 15 : 45)};
            m_controller.UpdateFrameQpInfo({&layer, 1});
            // Any answer will do here: the walk checks only that the level keeps within the subscription.
            if (below(300) == 0)
                (void)m_controller.SetEncodeParamList(std::span(m_ladder).first(below(kTop + 2)),
                                                      MakeInfo(below(kConnectTypeCount), sizes[below(4)]));
            if (below(40) == 0 && m_controller.UpdateLevelThresold(ulLevel))
                ulSubscribed = ulLevel;
            if (below(40) == 0)
                (void)m_controller.UpdateRawVideoFormat(sizes[below(4)], static_cast<float>(1 + below(40)));
            switch (below(8)) {
            // The shift spreads the values over every magnitude, from 1 to the largest 32-bit
            // number, which would expose an overflow.
            case 0: m_controller.UpdateNetworkBandwidth(UINT32_MAX >> below(32), 0, anyLink()); break;
            case 1: m_controller.UpdateMaxSpatialNetworkBandwidth(UINT32_MAX >> below(20)); break;
            case 2: m_controller.UpdateSwitchFeedback({below(100), below(300), below(100), below(3)}, anyLink()); break;
            case 3: m_controller.BaseFrameDropped(anyLink()); break;
            case 4: m_controller.UpdatePerfCtrlInfo({below(4), static_cast<int32_t>(below(3)), 0, 0}); break;
            case 5: m_controller.UpdateRtt(UINT32_MAX >> below(32)); break;
            case 6: m_controller.UpdateFecLevel(static_cast<uint16_t>(below(6))); break;
            default: m_controller.UpdateFecFlag(below(4));
            }
            m_controller.GetNewEncodeParam();
            const bool bConfigured = m_controller.GetCurrentEncodeLevel(&m_ulLevel) != nullptr;
            // Without a configuration there is no level to check, which is the case until the
            // first ladder, subscription and format have been accepted.
            ASSERT_TRUE(!bConfigured || m_ulLevel <= ulSubscribed) << i;
        }
    }

    // Each part of the controller traces on its behalf, so that its lines name one object, whichever part wrote them.
    void ExpectOneObjectInTraces()
    {
        m_controller.EnableHardwareAcceleration(true);
        // The calls up to the last Config() are chosen to make each part trace something: load,
        // protection, a poor pass rate with coarse pictures, a lost base frame and an overload.
        Start(kConnectFecCoupled, kFast);
        Load(kPerfKeep);
        m_controller.SetInitialPerfLevel(2);
        m_controller.UpdateFecFlag(true);
        m_controller.UpdateFecLevel(3);
        m_controller.UpdateRtt(600);
        Seconds(3, 60, 45);
        m_clock.Advance(501);
        m_controller.BaseFrameDropped(Link::kUp);
        Load(kPerfOverloaded);
        m_clock.Advance(6000);
        Config();

        // Two hexadecimal digits per byte of a pointer, padded with zeros, so the text fits both
        // 32-bit and 64-bit builds.
        char szSelf[32];
        std::snprintf(szSelf, sizeof szSelf, " this=0x%0*zX", static_cast<int>(2 * sizeof(void*)),
                      reinterpret_cast<size_t>(&m_controller));
        std::set<std::string> operations;
        for (const CTraceLog::Line& line : m_log.Lines()) {
            const std::string& text = line.strText;
            const size_t nColons = text.find("::");
            const bool bOwn = text.starts_with("CEncodeController::") || text.starts_with("CShareVideoController::");
            if (!bOwn || text.find(" this=") == std::string::npos)
                continue;
            EXPECT_TRUE(text.ends_with(szSelf)) << text;
            // Cuts the name out between the two colons and the first comma, blank or bracket:
            // "CEncodeController::UpdateRtt, ..." gives "UpdateRtt".
            operations.insert(text.substr(nColons + 2, text.find_first_of(", (", nColons) - nColons - 2));
        }
        // One operation of each part that traces: limits and level, processor steps, hardware switch, quantisers,
        // temporal structure, links and configuration.
        for (const char* szOperation : {"UpdateLevelThresold", "UpdatePerformanceLevel", "SetInitialPerfLevel",
                                        "CheckLevelDownByPerfLevel", "CalculateTargetLevel", "ResetAverageQpStatistic",
                                        "UpdateProtectLevelArray", "UpdatePerfCtrlInfo", "TraceControlInfo"})
            EXPECT_TRUE(operations.contains(szOperation)) << szOperation;
    }

    // The clock and the log are declared before the controller, so they exist when it is built and
    // are still there when it is destroyed.
    CManualClock m_clock;
    CTraceLog m_log;
    std::vector<EncodeParam> m_ladder = SingleLayerLadder();
    Controller m_controller;
    uint32_t m_ulLevel = 0;
};

using EncodeControllerTest = ControllerFixture<CEncodeController>;
using ShareVideoControllerTest = ControllerFixture<CShareVideoController>;
using Levels = std::vector<uint32_t>;

TEST_F(EncodeControllerTest, NeedsALadderAndASubscription)
{
    EXPECT_FALSE(m_controller.UpdateLevelThresold(0));
    // Feedback that arrives before any ladder must do no harm.
    m_controller.UpdateSwitchFeedback({100, 100, 0, 1000}, Link::kUp);
    m_controller.BaseFrameDropped(Link::kUp);
    ASSERT_TRUE(m_controller.SetEncodeParamList(m_ladder, MakeInfo(kConnectFecCoupled)));
    m_controller.UpdateRtt(100);
    EXPECT_FALSE(m_controller.UpdateLevelThresold(kTop + 1));
    EXPECT_FALSE(m_controller.UpdateRawVideoFormat(kSize720p, 30));
    EXPECT_FALSE(m_controller.GetNewEncodeParam());
    EXPECT_FALSE(m_controller.GetCurrentEncodeLevel());

    // 95 % of the assumed 512 kbit/s, against 60 % of the ladder's rates.
    ASSERT_TRUE(m_controller.UpdateLevelThresold(kTop));
    // 95 % of 512 kbit/s is 486.4 kbit/s, and the 480 kbit/s of level 7 still fit.
    EXPECT_EQ(Level(), 7u);
    EXPECT_EQ(Top().bitrate, 480'000u);
}

TEST_F(EncodeControllerTest, KeepsItsLadderWhenGivenTheSameOrABadOne)
{
    Start(kConnectMultiLayer, kFast);
    std::vector<EncodeParam> elevenSizes;
    for (uint32_t i = 1; i <= 11; ++i)
        elevenSizes.push_back(MakeLevel({{{16 * i, 16}, 30, 1000}}));
    EncodeParam sixLayers = m_ladder[0];
    sixLayers.ulSpatialLayerNum = 6;

    // The first ladder is the one in use: it is refused too, but without an error trace, which is
    // why four lines are expected for five attempts. The others have eleven different sizes, six
    // spatial layers, an empty level and no level at all.
    for (const auto& levels : {m_ladder, elevenSizes, {sixLayers}, {EncodeParam{}}, {}}) {
        EXPECT_FALSE(m_controller.SetEncodeParamList(levels, MakeInfo(kConnectMultiLayer, kSize720p)));
        EXPECT_EQ(Level(), kTop);
    }
    EXPECT_EQ(m_log.Count("SetEncodeParamList, error parameter"), 4u);
}

TEST_F(EncodeControllerTest, FallsAtOnceAndClimbsSlowly)
{
    Start(kConnectMultiLayer, kFast);
    EXPECT_EQ(Top().bitrate, 1'200'000u);
    // A fall takes effect with the report itself, without waiting for the clock.
    EXPECT_EQ(Report(200'000), 0u);
    EXPECT_EQ(Seconds(3), (Levels{0, 0, 0}));
    EXPECT_EQ(Report(450'000), 0u) << "three levels of room wait for the pass rate";

    // A jump to four below what fits; then five seconds before a new size, and two for each other level.
    EXPECT_EQ(Report(kFast), 7u);
    // Level 8 comes in the fifth second, and after that one level every two seconds.
    EXPECT_EQ(Seconds(12), (Levels{7, 7, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11}));

    EXPECT_EQ(Top().layer_qos_level, kQosNormal);
    Seconds(14);
    EXPECT_EQ(Top().layer_qos_level, kQosHigh) << "quality mode, after 15 s at the threshold";
}

TEST_F(EncodeControllerTest, APoorPassRateTakesAtMostFourLevels)
{
    Start(kConnectMultiLayer, kFast);
    // 75 % is still tolerated, 74 % is not.
    EXPECT_EQ(Second(75), kTop);
    m_clock.Advance(3000);
    // 1.2 Mbit/s times 74/80 leaves 1.11 Mbit/s, too little for the top level.
    EXPECT_EQ(Second(74), 10u) << "74/80 of 1.2 Mbit/s";
    m_clock.Advance(3000);
    // A tenth passing would justify a deeper fall, but 10 - 4 = 6 is the limit for one step.
    EXPECT_EQ(Second(10), 6u);
}

TEST_F(EncodeControllerTest, TheNarrowestLimitHolds)
{
    Start(kConnectDownlinkFeedback, 100'000'000);
    // 100'000'000 times 95 does not fit into 32 bits, so a percentage taken carelessly would give
    // a small bandwidth and a low level.
    EXPECT_EQ(Level(), kTop) << "a very fast link must not wrap";
    // The uplink still has 100 Mbit/s; the downlink alone pulls the level down, and the spatial
    // limit below then goes lower still.
    EXPECT_EQ(Report(700'000, Link::kDown), 3u) << "at 150 % of the ladder's rates";
    m_controller.UpdateMaxSpatialNetworkBandwidth(250'000);
    EXPECT_EQ(Level(), 1u);
}

TEST_F(EncodeControllerTest, SurvivesALinkThatIsNearlyAllFec)
{
    Start(kConnectMultiLayer, 100'000'000);
    ASSERT_TRUE(m_controller.UpdateLevelThresold(0));
    // The last value is far beyond 100 %, and must not turn into a huge remainder.
    for (const uint32_t ulFec : {95u, 99u, 4'000'000'000u}) {
        m_controller.UpdateSwitchFeedback({100, 100, ulFec, 1000}, Link::kUp);
        EXPECT_EQ(Top().bitrate, 60'000u) << "no bandwidth counts as spare";
    }
}

TEST_F(EncodeControllerTest, CoarsePicturesGetMoreBitsUpToALimit)
{
    Start(kConnectSingleLayer, kFast);
    Seconds(2, 100, 40);
    // 10 % above the usual 1.2 Mbit/s. Coarse pictures raise it again to 20 %, where it stays
    // however long they last.
    EXPECT_EQ(Top().bitrate, 1'320'000u);
    Seconds(10, 100, 40);
    EXPECT_EQ(Top().bitrate, 1'440'000u);
    Seconds(5, 100, 20);
    EXPECT_EQ(Top().bitrate, 1'320'000u);

    Seconds(6, 100, 60);
    // A quantiser of 60 is traced and otherwise ignored; if it counted as coarse, the rate would
    // have gone back to 1'440'000.
    EXPECT_EQ(Top().bitrate, 1'320'000u);
    EXPECT_TRUE(m_log.Has("curLayerInfo.average_frame_qp = 60"));
}

TEST_F(EncodeControllerTest, AnIdrPictureEndsTheQuantiserReport)
{
    Start(kConnectSingleLayer, kFast);
    // An IDR layer followed by an ordinary one. A quantiser of 40 raised the rate in the test
    // above, so an unchanged rate shows that neither entry was counted.
    const EncodedLayer frame[] = {{.iFlag = kIFlagIdr, .uAverageQp = 40}, {.uAverageQp = 40}};
    for (int i = 0; i < 12; ++i) {
        m_controller.UpdateFrameQpInfo(frame);
        Second();
    }
    EXPECT_EQ(Top().bitrate, 1'200'000u) << "neither the IDR picture nor what follows it counts";
}

TEST_F(EncodeControllerTest, EasyPicturesTradeBitRateForALevel)
{
    Start(kConnectMultiLayer, 400'000);
    EXPECT_EQ(Level(), 5u);
    EXPECT_EQ(Top().bitrate, 360'000u);
    // With 95 % of 400 kbit/s, 380'000 are available. After five seconds of fine pictures level 6
    // is tried at 350'000, less than level 5 had used.
    EXPECT_EQ(Seconds(5, 100, 10), (Levels{5, 5, 5, 5, 6}));
    EXPECT_EQ(Top().bitrate, 350'000u);
}

TEST_F(EncodeControllerTest, OverloadLowersTheSizeButNotBelow180p)
{
    Start(kConnectMultiLayer, kFast);
    // Each overload costs two levels until level 3, where a further one changes nothing.
    for (const uint32_t ulLevel : {9u, 7u, 5u, 3u, 3u}) {
        Load(kPerfOverloaded);
        EXPECT_EQ(Level(), ulLevel);
    }
    Load(kPerfHeadroom);
    // One report of headroom gives back one step of two levels, and waiting does not add another.
    EXPECT_EQ(Seconds(20).back(), 5u);
}

TEST_F(EncodeControllerTest, StartsAtTheSizeThatTheMachineIsKnownToManage)
{
    // Set before the ladder exists, and it has to survive Start. The bandwidth alone would allow
    // kTop.
    m_controller.SetInitialPerfLevel(4);
    Start(kConnectMultiLayer, kFast);
    EXPECT_EQ(Level(), 7u);

    m_controller.UpdatePerfCtrlInfo({kPerfHeadroom, 1, 0, 0});
    ASSERT_TRUE(m_controller.UpdateLevelThresold(10));
    EXPECT_EQ(Level(), 10u);
}

TEST_F(EncodeControllerTest, TheCaptureLimitsTheLevel)
{
    Start(kConnectMultiLayer, kFast, {800, 600});
    EXPECT_EQ(Level(), 7u);

    // Smaller than every level: its own size, or half of it on a thin link.
    EXPECT_FALSE(m_controller.UpdateRawVideoFormat({288, 160}, 30));
    EXPECT_EQ(SizeOf(Top()), (Resolution{288, 160}));
    EXPECT_FLOAT_EQ(Top().fps, 24);
    Report(20'000);
    EXPECT_EQ(SizeOf(Top()), (Resolution{144, 80}));
    // 95 % of the 20'000 reported.
    EXPECT_EQ(Top().bitrate, 19'000u);
    EXPECT_FALSE(m_controller.GetNewEncodeParam());
    EXPECT_FALSE(m_controller.UpdateRawVideoFormat({100, 100}, 30));
    // On the same thin link this picture keeps its size instead of being halved.
    EXPECT_EQ(SizeOf(Top()), (Resolution{100, 100}));
}

TEST_F(EncodeControllerTest, ANewRateRebuildsOnlyWhenItChangesTheTemporalLayers)
{
    Start(kConnectMultiLayer, kFast);
    EXPECT_TRUE(m_controller.UpdateRawVideoFormat(kSize720p, 18));
    // At 18 frames per second the three temporal layers remain, so the new rate is taken over
    // without a rebuild. Just below, at 17.9, only two are left, and the next call reports a new
    // configuration.
    EXPECT_FALSE(m_controller.GetNewEncodeParam());
    EXPECT_FLOAT_EQ(Top().fps, 18);
    EXPECT_EQ(Top().temporal_num, 3);
    EXPECT_TRUE(m_controller.UpdateRawVideoFormat(kSize720p, 17.9f));
    EXPECT_TRUE(m_controller.GetNewEncodeParam());
    EXPECT_EQ(Top().temporal_num, 2);
}

TEST_F(EncodeControllerTest, HintsReachTheConfiguration)
{
    // Has to be replaced before Start, which hands m_ladder to the controller. Two layers are
    // needed to tell the lower one's complexity from the top one's.
    m_ladder = {MakeLevel({{kSize180p, 30, 100'000}, {kSize360p, 30, 300'000}})};
    Start(kConnectMultiLayer, kFast);
    EXPECT_EQ(Config().nSourceLevel, 0);
    EXPECT_TRUE(m_controller.UpdateRawVideoFormat({1282, 722}, 30));
    // The source is now slightly larger than 720p, and the hint changes from 0 to 1.
    EXPECT_EQ(Config().nSourceLevel, 1);
    m_controller.SetFaceBeautificationFlag(true);
    EXPECT_EQ(Config().nSourceLevel, 0x8000'0000'0002);

    m_controller.EnablePeriodIdr(true);
    m_controller.UpdateWorstReceiverPerfInfo(kProfileMobile, 3);
    EXPECT_EQ(Top().RA.nPeriod, 30u);
    // The weak mobile receiver makes only the lower layer simpler. A 3G receiver takes that back.
    EXPECT_EQ(Config().pLayers[0].complx_level, kComplexityLow);
    EXPECT_EQ(Top().complx_level, kComplexityNormal);
    m_controller.SetReceiverMobile3GNetwork(true);
    EXPECT_EQ(Config().pLayers[0].complx_level, kComplexityNormal);

    // Accepted a second time because the connect type is different.
    Start(kConnectNoTemporalLayers, kFast);
    EXPECT_EQ(Top().temporal_num, 1);
    EXPECT_EQ(Top().Ref.bLongTermRefEnabled, 1u);
    EXPECT_EQ(Config().nConnectMode, kTovConnectLayered);
}

TEST_F(EncodeControllerTest, AMobileSenderLeavesLowComplexityOnlyWithHeadroom)
{
    // The profile has to be known before the first configuration is made.
    m_controller.Init(kProfileMobile);
    Start(kConnectSingleLayer, kFast);
    EXPECT_EQ(Top().layer_qos_level, kQosLow);
    Load(kPerfHeadroom);
    EXPECT_EQ(Top().layer_qos_level, kQosNormal);
    Load(kPerfOverloaded);
    EXPECT_EQ(Top().layer_qos_level, kQosLow);
}

TEST_F(EncodeControllerTest, AFixedLevelIgnoresTheNetwork)
{
    Start(kConnectMultiLayer, 200'000);
    m_controller.SetFixedLevel(9);
    // 100 kbit/s would otherwise bring the lowest levels.
    EXPECT_EQ(Report(100'000), 9u);
    EXPECT_EQ(SizeOf(Top()), kSize720p);
}

TEST_F(EncodeControllerTest, LossAndDelayChooseTheGopAndItsProtection)
{
    Start(kConnectFecCoupled, kFast);
    EXPECT_EQ(Top().temporal_num, 1);
    m_controller.BaseFrameDropped(Link::kUp);
    EXPECT_EQ(Level(), kTop) << "with one temporal layer every picture is a base picture";

    m_controller.UpdateFecFlag(true);
    m_controller.UpdateFecLevel(3);
    // Flag, FEC level and round trip together bring more than one temporal layer, and only then is
    // a lost base picture a sign of overload.
    m_controller.UpdateRtt(600);
    ASSERT_GT(Top().temporal_num, 1) << "although the level's rates have not changed";
    EXPECT_EQ(m_controller.GetProtectLevel(0), 4);
    // The highest temporal layer has another protection level than the base layer.
    EXPECT_EQ(m_controller.GetProtectLevel(static_cast<uint8_t>(Top().temporal_num - 1)), 6);

    m_clock.Advance(501);
    m_controller.BaseFrameDropped(Link::kUp);
    const uint32_t ulLowered = Level();
    EXPECT_LT(ulLowered, kTop);
    // The second loss comes at the same instant as the first and must not lower the level again.
    m_controller.BaseFrameDropped(Link::kUp);
    EXPECT_EQ(Level(), ulLowered);

    m_controller.UpdateFecFlag(false);
    EXPECT_EQ(Top().temporal_num, 1);
}

TEST_F(EncodeControllerTest, OtherConnectTypesIgnoreLossAndDelay)
{
    Start(kConnectSingleLayer, kFast);
    // The same three calls as in the test before, with a connect type that must not react to them.
    m_controller.UpdateFecFlag(true);
    m_controller.UpdateFecLevel(3);
    m_controller.UpdateRtt(600);
    EXPECT_FALSE(m_controller.GetNewEncodeParam());
    EXPECT_EQ(m_controller.GetProtectLevel(0), kNoFecLevel);
}

TEST_F(EncodeControllerTest, TheHardwareSwitchHoldsSixSeconds)
{
    m_controller.EnableHardwareAcceleration(true);
    Start(kConnectMultiLayer, kFast);
    Load(kPerfKeep);
    EXPECT_EQ(Top().nCodecMode, 1);
    EXPECT_EQ(Top().profile, kTovProfileMain);

    m_clock.Advance(6000);
    // Exactly 6000 ms after the switch to hardware it still holds, although the level has dropped;
    // one millisecond later it is given up.
    EXPECT_EQ(Report(1'000'000), 8u);
    EXPECT_EQ(Top().nCodecMode, 1);
    m_clock.Advance(1);
    Report(1'000'000);
    EXPECT_EQ(Top().nCodecMode, 0);

    Report(kFast);
    // Five times 1001 ms are 5005, still within the hold, so the next load report changes nothing.
    // The single second further down makes it 6006.
    Seconds(5);
    Load(kPerfKeep);
    EXPECT_EQ(Top().nCodecMode, 0);
    Second();
    m_controller.SetHardWareHighProfile(true);
    Config();
    Load(kPerfKeep);
    EXPECT_EQ(Top().nCodecMode, 1);
    EXPECT_EQ(Top().profile, kTovProfileHigh);

    Report(500'000);
    // Here the hold does not apply: the change comes with the report.
    EXPECT_EQ(Top().nCodecMode, 0) << "never for 360p";
}

TEST_F(EncodeControllerTest, TakesAnyCallsInAnyOrder)
{
    WalkAtRandom();
}

TEST_F(ShareVideoControllerTest, TakesAnyCallsInAnyOrder)
{
    WalkAtRandom();
}

TEST_F(EncodeControllerTest, TracesAsOneObject)
{
    ExpectOneObjectInTraces();
}

TEST_F(ShareVideoControllerTest, TracesAsOneObject)
{
    ExpectOneObjectInTraces();
}

TEST_F(ShareVideoControllerTest, FollowsOnlyTheAnnouncedCaptureSize)
{
    // One pixel short of 720p each way, but treated like it: the full bit rate of the top level is
    // used.
    Start(kConnectMultiLayer, kFast, {1279, 719});
    EXPECT_EQ(Top().bitrate, 1'200'000u);
    EXPECT_EQ(Top().temporal_num, 2);
    EXPECT_TRUE(m_controller.UpdateRawVideoFormat({1279, 719}, 25));
    // Unlike the other controller, this one refuses a size that was not announced with the ladder,
    // and keeps its level.
    EXPECT_FALSE(m_controller.UpdateRawVideoFormat(kSize360p, 25));
    EXPECT_EQ(Level(), kTop);
}

TEST_F(ShareVideoControllerTest, GivesUpFrameRateAtTheBottomAndWinsItBackFirst)
{
    Start(kConnectMultiLayer, 100'000);
    Seconds(3, 60);
    // At level 0 there is no lower level, so the frame rate gives way instead: first to 70 % of
    // 15, at last to 30 %, where it stops.
    EXPECT_FLOAT_EQ(Top().fps, 15 * 0.7f);
    Seconds(20, 60);
    EXPECT_FLOAT_EQ(Top().fps, 15 * 0.3f);

    EXPECT_EQ(Report(kFast), 0u);
    float fFps = Top().fps;
    // Runs until the level leaves 0. Until then the rate may only rise, and fFps keeps its last
    // value at the bottom level, which must have reached 85 %.
    for (int i = 0; i < 20 && Second() == 0; ++i) {
        EXPECT_GE(Top().fps, fFps);
        fFps = Top().fps;
    }
    EXPECT_GE(fFps, 15 * 0.85f);
    EXPECT_EQ(Level(), 7u);
}

TEST_F(ShareVideoControllerTest, TheOverrunDecidesHowFarTheLevelFalls)
{
    // Built rate in kbit/s and the levels lost, against a bandwidth of 2000. At 1900 the rate is
    // within the bandwidth, but hardly anything passed, which costs four levels. From 2000 on the
    // overrun decides: 15 % too much costs two, 30 % costs four.
    const std::pair<uint32_t, uint32_t> cases[] = {{1900, 4}, {2000, 1}, {2300, 2}, {2600, 4}};
    for (const auto& [ulKbps, ulFall] : cases) {
        m_ladder[0].ulBitrate[0] += 1; // a new ladder starts at the top again
        Start(kConnectMultiLayer, kFast);
        m_clock.Advance(4000);
        // 125 bytes are one kbit, so ulKbps * 125 bytes in 1000 ms are ulKbps kbit/s.
        const bool bEmptyBucket = m_controller.UpdateSwitchFeedback({ulKbps * 125, 1, 0, 1000}, Link::kUp);
        EXPECT_EQ(bEmptyBucket, ulKbps < 2000);
        EXPECT_EQ(Level(), kTop - ulFall) << ulKbps;
    }
}

TEST_F(ShareVideoControllerTest, DropsLayersOnlyWhenCoarseAndFarOverTheBandwidth)
{
    Start(kConnectMultiLayer, 60'000);
    Second(100, 31);
    EXPECT_TRUE(m_controller.FilterNoDrop());
    Second(100, 40);
    // Of the three combinations this one alone lets layers be dropped: a quantiser of 31 is not
    // coarse enough, and at 70'000 the bandwidth is no longer far enough short.
    EXPECT_FALSE(m_controller.FilterNoDrop());
    Report(70'000);
    Second(100, 40);
    EXPECT_TRUE(m_controller.FilterNoDrop());
}

} // namespace
} // namespace vantu
