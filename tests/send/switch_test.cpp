#include "send/control/video_send_switch.h"
#include "send/control/video_switch_assist.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

bool Fits(CVideoSendSwitch& bucket, uint32_t ulNow, uint32_t ulBytes, uint8_t uPriority, bool bForced = false)
{
    return bucket.FilterResult(ulNow, ulBytes, uPriority, bForced) == CVideoSendSwitch::Verdict::kFits;
}

TEST(VideoSendSwitch, ThresholdsFallWithThePriority)
{
    const std::pair<uint8_t, uint32_t> cases[] = {{0, 64000}, {7, 32000}, {14, 16000}, {15, 16000}, {255, 16000}};
    for (const auto& [uPriority, ulThreshold] : cases) {
        CVideoSendSwitch bucket;
        Fits(bucket, 1000, ulThreshold + 6400, 0);
        EXPECT_TRUE(Fits(bucket, 1100, 1, uPriority)) << "100 ms drain 6400 bytes";
        EXPECT_FALSE(Fits(bucket, 1100, 1, uPriority));
    }
}

TEST(VideoSendSwitch, CountsOnlyWhatGoesOutAndForgetsAfterAPause)
{
    CVideoSendSwitch bucket;
    Fits(bucket, 0, 40000, 0);
    EXPECT_FALSE(Fits(bucket, 0, 900'000, 7));
    EXPECT_TRUE(Fits(bucket, 0, 0, 0));
    EXPECT_FALSE(Fits(bucket, 0, 900'000, 7, true));
    EXPECT_FALSE(Fits(bucket, 1500, 0, 0));
    EXPECT_TRUE(Fits(bucket, 3001, 0, 14));
}

class VideoSwitchAssistTest : public testing::Test
{
protected:
    using Table = std::vector<std::vector<int>>;

    void Configure(std::initializer_list<Resolution> sizes, const std::vector<OperationPoint>& points)
    {
        m_config.Start(kTovConnectLayeredRecording, 0, 30);
        for (const Resolution size : sizes)
            m_config.AddLayer(size, 30, 100'000).temporal_num = 3;
        m_assist.SetOperationPoints(points);
        m_assist.SetEncodeParam(m_config);
    }

    // For each operation point, the priorities of the three temporal layers.
    Table Priorities(uint8_t uSpatialId, IFlag iFlag = kIFlagPredicted) const
    {
        Table table;
        for (uint8_t t = 0; t < 3; ++t) {
            const PriorityElement priorities =
                m_assist.GetLayerPriorities({.uSpatialId = uSpatialId, .uTemporalId = t, .iFlag = iFlag});
            table.resize(priorities.count);
            for (size_t i = 0; i < table.size(); ++i)
                table[i].push_back(priorities.values[i]);
        }
        return table;
    }

    COwnedEncodeConfig m_config;
    CVideoSwitchAssist m_assist;
};

TEST_F(VideoSwitchAssistTest, EachPointNeedsOneSpatialLayerUpToItsRate)
{
    EXPECT_FALSE(m_assist.GetMatchedSpatialIdByVideoSize(kSize180p));
    Configure({kSize180p, kSize360p, {1920, 1080}}, {{320, 180, 15, 0}, {300, 200, 20, 0}, {1280, 720, 30, 0}});
    m_assist.SetOperationPoints({});
    m_assist.SetOperationPoints(std::vector<OperationPoint>(5));

    EXPECT_EQ(Priorities(0), (Table{{0, 15, 15}, {0, 7, 15}, {15, 15, 15}}));
    EXPECT_EQ(Priorities(1), Table(3, {15, 15, 15}));
    EXPECT_EQ(Priorities(2), (Table{{15, 15, 15}, {15, 15, 15}, {0, 5, 10}}));
    EXPECT_EQ(m_assist.GetMatchedSpatialIdByVideoSize({1200, 700}), 1) << "here 1080p does not count as 720p";

    m_config.SetInputRate(15);
    m_assist.SetEncodeFps(m_config);
    EXPECT_EQ(Priorities(0), (Table{{0, 5, 10}, {0, 5, 10}, {15, 15, 15}}));
}

// A change of rate only redoes a map that exists: it does not build one from points without spatial layers chosen.
TEST_F(VideoSwitchAssistTest, ARateChangeBeforeAnyMapBuildsNone)
{
    m_assist.SetOperationPoints(std::vector<OperationPoint>{{1280, 720, 30, 0}});
    m_config.Start(kTovConnectLayeredRecording, 0, 30);
    m_config.AddLayer(kSize180p, 30, 100'000).temporal_num = 3;
    m_config.AddLayer(kSize720p, 30, 400'000).temporal_num = 3;
    const Table before = Priorities(0);

    m_assist.SetEncodeFps(m_config);
    EXPECT_FALSE(m_assist.GetMatchedSpatialIdByVideoSize(kSize720p));
    EXPECT_EQ(Priorities(0), before);

    m_assist.SetEncodeParam(m_config);
    EXPECT_EQ(m_assist.GetMatchedSpatialIdByVideoSize(kSize720p), 1);
    EXPECT_EQ(Priorities(0), Table(1, {15, 15, 15}));
}

TEST_F(VideoSwitchAssistTest, AScreenIsMappedByHalvingsAndItsSmallestLayerYields)
{
    m_assist.SetSourceSize({1200, 900});
    Configure({{300, 224}, {600, 450}, {1200, 900}}, {{320, 180, 30, 0}, {640, 360, 30, 0}, {1280, 720, 30, 0}});

    EXPECT_EQ(Priorities(0)[0], (std::vector{3, 6, 9}));
    EXPECT_EQ(Priorities(0, kIFlagIdr), (Table{{0, 0, 0}, {15, 15, 15}, {15, 15, 15}}));
    EXPECT_EQ(Priorities(1)[1], (std::vector{0, 5, 10}));
    EXPECT_EQ(m_assist.GetMatchedSpatialIdByVideoSize({1199, 900}), 1);
}

} // namespace
} // namespace vantu
