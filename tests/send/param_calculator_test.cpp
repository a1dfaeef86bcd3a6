#include "send/control/gop_structure_cal.h"
#include "send/control/level_ladder.h"
#include "send/ladders.h"
#include "support/engine_fixture.h"

namespace vantu {
namespace {

struct TierLayer
{
    Resolution size;
    float fFps, fFactor, fMinFactor, fMaxFactor, fMinFps, fMaxFps;
};

EncodeTierConfig MakeTier(std::initializer_list<TierLayer> layers)
{
    EncodeTierConfig tier{};
    for (const TierLayer& layer : layers) {
        const uint32_t i = tier.ulSpatialLayerNum++;
        tier.ulWidth[i] = layer.size.ulWidth;
        tier.ulHeight[i] = layer.size.ulHeight;
        tier.fFps[i] = layer.fFps;
        tier.fBitrateFactor[i] = layer.fFactor;
        tier.fMinBitrateFactor[i] = layer.fMinFactor;
        tier.fMaxBitrateFactor[i] = layer.fMaxFactor;
        tier.fMinFps[i] = layer.fMinFps;
        tier.fMaxFps[i] = layer.fMaxFps;
    }
    return tier;
}

TierLayer Usual(Resolution size)
{
    return {size, 24, 1.0f, 0.6f, 1.2f, 12, 30};
}

class ParamCalculatorTest : public EngineTest
{
protected:
    KvResult Calculate(const std::vector<EncodeTierConfig>& tiers, bool bAsVideo = false)
    {
        m_levels.assign(kMaxEncodeLevels, {});
        m_thresholds.assign(tiers.size(), 0);
        uint32_t ulCount = 0;
        const KvResult result = m_pHelper->CalcEncodeParam(tiers.data(), static_cast<uint32_t>(tiers.size()), bAsVideo,
                                                           m_thresholds.data(), m_levels.data(), &ulCount);
        m_levels.resize(ulCount);
        return result;
    }

    std::vector<Resolution> TopSizes() const
    {
        std::vector<Resolution> sizes;
        for (const EncodeParam& level : m_levels) {
            if (sizes.empty() || sizes.back() != TopSize(level))
                sizes.push_back(TopSize(level));
        }
        return sizes;
    }

    GHelper* m_pHelper = m_content.GetHelper();
    std::vector<EncodeParam> m_levels;
    std::vector<uint32_t> m_thresholds;
};

TEST_F(ParamCalculatorTest, StepsGrowWithTheSize)
{
    EXPECT_EQ(CParamCalculator::CalcBitrate(kSize720p, 30, 1), 1'800'000u);
    const std::pair<Resolution, uint32_t> cases[] = {
        {kSize90p, 20000}, {{352, 288}, 25000}, {kSize360p, 25000}, {kSize540p, 30000}, {kSize720p, 40000}};
    for (const auto& [size, ulStep] : cases)
        EXPECT_EQ(CParamCalculator::CalcLayerBitrateRange(MakeTier({Usual(size)}), false).ulStep, ulStep);
    EXPECT_EQ(CParamCalculator::CalcLayerBitrateRange(MakeTier({{kSize180p, 15, 0.8f, 1, 1, 9, 15}}), true).ulStep,
              5000u);
}

TEST_F(ParamCalculatorTest, TiersOfOneSizeJoinWithoutRepeatingALevel)
{
    const EncodeTierConfig tiers[] = {MakeTier({{kSize720p, 6, 0.3f, 0.2f, 0.4f, 9, 12}}),
                                      MakeTier({{kSize720p, 12, 0.4f, 0.65f, 0.6f, 12, 15}})};
    std::vector<EncodeParam> levels(kMaxEncodeLevels);
    uint32_t thresholds[2];
    uint32_t ulCount = 0;
    ASSERT_TRUE(CParamCalculator::CalcEncodeParam(tiers, 2, false, thresholds, levels.data(), &ulCount, true));

    EXPECT_EQ(thresholds[0], 12u);
    EXPECT_EQ(thresholds[1], ulCount - 1);
    for (uint32_t i = 0; i < ulCount; ++i)
        EXPECT_EQ(levels[i].ulBitrate[0], 60000 + 20000 * i);
    EXPECT_FLOAT_EQ(levels[11].fFps[0], 9);
    EXPECT_FLOAT_EQ(levels[12].fFps[0], 9.375f);
    EXPECT_FLOAT_EQ(levels[13].fFps[0], 12);
}

TEST_F(ParamCalculatorTest, LayeredTiersGiveARisingLadderWithSizesBetween)
{
    ASSERT_EQ(Calculate({MakeTier({Usual(kSize180p)}), MakeTier({Usual(kSize180p), Usual(kSize360p)}),
                         MakeTier({Usual(kSize180p), Usual(kSize360p), Usual(kSize720p)})}),
              kOk);

    EXPECT_EQ(TopSizes(), (std::vector<Resolution>{
                              kSize180p, kSize270p, kSize360p, {800, 450}, kSize540p, {1120, 630}, kSize720p}));
    EXPECT_TRUE(CLevelLadder::IsValid(m_levels));
    EXPECT_TRUE(std::ranges::is_sorted(m_levels, {}, CParamCalculator::SumLayerBitrate));
    // The small tier's threshold is its nominal level, the others' their highest.
    EXPECT_FLOAT_EQ(m_levels[m_thresholds[0]].fFps[0], 24);
    EXPECT_EQ(TopSize(m_levels[m_thresholds[0] + 1]), kSize180p);
    EXPECT_EQ(TopSize(m_levels[m_thresholds[1]]), kSize360p);
    EXPECT_NE(TopSize(m_levels[m_thresholds[1] + 1]), kSize360p);
    EXPECT_EQ(m_thresholds[2], m_levels.size() - 1);
}

TEST_F(ParamCalculatorTest, OnlySharingAsVideoGetsASizeBelow270p)
{
    const std::vector tiers{MakeTier({Usual(kSize180p)}), MakeTier({Usual(kSize270p)})};
    ASSERT_EQ(Calculate(tiers, false), kOk);
    EXPECT_EQ(TopSizes().size(), 2u);
    ASSERT_EQ(Calculate(tiers, true), kOk);
    EXPECT_EQ(TopSizes(), (std::vector<Resolution>{kSize180p, {400, 224}, kSize270p}));
}

TEST_F(ParamCalculatorTest, RefusesWhatWouldOverrun)
{
    EncodeTierConfig sixLayers = MakeTier({Usual(kSize180p)});
    sixLayers.ulSpatialLayerNum = 6;
    EXPECT_EQ(Calculate({sixLayers}), kFailed);
    EXPECT_EQ(Calculate({MakeTier({{kSize180p, 0, 1, 1, 1, 1, 1}})}), kFailed);
    EXPECT_EQ(Calculate({MakeTier({{kSize720p, 30, 10, 0.1f, 2, 15, 30}})}), kFailed);
    EXPECT_EQ(Calculate(std::vector(9, MakeTier({Usual(kSize90p)}))), kFailed);

    const EncodeTierConfig tier = MakeTier({Usual(kSize180p)});
    EncodeParam level;
    uint32_t ulThreshold;
    EXPECT_EQ(m_pHelper->CalcEncodeParam(&tier, 1, false, &ulThreshold, &level, nullptr), kFailed);
}

TEST_F(ParamCalculatorTest, ControllerInfoFollowsTheConnectType)
{
    EncodeControllerInfo info{};
    info.ulPeerToPeerFlag = 7;
    ASSERT_EQ(m_pHelper->GetEncodeControllerCfg(kConnectDownlinkFeedback, 0, &info), kOk);
    EXPECT_TRUE(info.ulSingleLayerCodingFlag && info.ulUplinkFeedbackFlag && info.ulDownlinkFeedbackFlag);
    ASSERT_EQ(m_pHelper->GetEncodeControllerCfg(kConnectMultiLayer, 0, &info), kOk);
    EXPECT_FALSE(info.ulSingleLayerCodingFlag || info.ulDownlinkFeedbackFlag);
    EXPECT_EQ(info.ulPeerToPeerFlag, 7u);
    EXPECT_EQ(m_pHelper->GetEncodeControllerCfg(5, 0, &info), kFailed);
    EXPECT_TRUE(m_log.Has("wrong ulConnectType"));
}

TEST(GopStructureCal, MoreLossAndDelayChooseMoreLayers)
{
    const auto choose = [](uint32_t ulBitrate, double dFps, bool bFec, uint16_t usLossClass, uint32_t ulRtt) {
        CGopStructureCal gop;
        gop.bEnabled = true;
        gop.bitrate = ulBitrate;
        gop.fps = dFps;
        gop.m_bFecFlag = bFec;
        gop.fec_level = usLossClass;
        gop.NRtt = ulRtt;
        return gop.CalcBestGop()->ulTemporalLayerNum;
    };
    EXPECT_FALSE(CGopStructureCal().CalcBestGop());
    EXPECT_EQ(choose(1'000'000, 25, false, 3, 10), 1u);
    EXPECT_EQ(choose(1'000'000, 25, true, 3, 10), 2u);
    EXPECT_EQ(choose(300'000, 15, true, 1, 5), 3u);
    EXPECT_EQ(choose(300'000, 0, true, 1, 5), 1u);
}

TEST(GopStructureCal, TakesPicturesOfNoPacketsAndOfTooManyForOneGroup)
{
    for (const uint32_t ulBitrate : {0u, 4'000'000'000u}) {
        CGopStructureCal gop;
        gop.bEnabled = gop.m_bFecFlag = true;
        gop.protectLevels = ProtectLevels{4, 5, 6, kNoFecLevel};
        gop.bitrate = ulBitrate;
        gop.fps = 30;
        gop.fec_level = 5;
        EXPECT_LT(gop.CalcBestGop()->uFecPercent, 100);
    }
}

// A picture too small for a packet needs no FEC packet either. At 200 bit/s and 30 frames per second a picture of
// one layer has no bytes, so that structure sends nothing but media and is chosen.
TEST(GopStructureCal, PicturesOfNoPacketsGetNoFec)
{
    CGopStructureCal gop;
    gop.bEnabled = gop.m_bFecFlag = true;
    gop.protectLevels = ProtectLevels{4, 5, 6, kNoFecLevel};
    gop.bitrate = 200;
    gop.fps = 30;
    gop.fec_level = 5;
    gop.NRtt = 1;
    const std::optional<CGopStructureCal::Choice> best = gop.CalcBestGop();
    ASSERT_TRUE(best);
    EXPECT_EQ(best->ulTemporalLayerNum, 1u);
    EXPECT_EQ(int{best->uFecPercent}, 0);
}

} // namespace
} // namespace vantu
