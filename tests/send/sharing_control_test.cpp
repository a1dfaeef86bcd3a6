/*
 * Checks the control side of sharing without a channel: the two encode controllers, the priorities
 * given to temporal layers, and the cursor's encoding and packing. The controllers are fed a raw
 * format plus subscriptions or bandwidth, and are then asked for a configuration. Desktop sharing
 * is timed by the manual clock, so its tests step just past each interval instead of waiting.
 */
#include "core/huffman.h"
#include "send/ladders.h"
#include "send/sharing/as_switch_assist.h"
#include "send/sharing/cursor_encoder.h"
#include "send/sharing/cursor_packer.h"
#include "send/sharing/ds_encode_controller.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ASEncodeController, EachSubscribedClassGetsATemporalLayer)
{
    // Only whether a class has subscribers matters, not how many: {1, 2, 0, 3} has three classes
    // in use and gets three layers. The highest class in use gets the full 15 frames a second. In
    // the priorities, 15 marks the classes that come before those the layer serves.
    const struct
    {
        Subscriptions subscriptions;
        std::vector<float> rates;
        std::vector<Bytes> priorities;
    } cases[] = {
        {{1, 2, 0, 3}, {1, 5, 15}, {{0, 0, 0, 0}, {15, 0, 0, 0}, {15, 15, 0, 0}}},
        {{1, 0, 1, 0}, {1, 15}, {{0, 0, 0, 0}, {15, 15, 0, 0}}},
        {{0, 1, 0, 0}, {15}, {{15, 0, 0, 0}}},
    };
    CASEncodeController controller;
    CASSwitchAssist assist;
    controller.UpdateRawVideoFormat({641, 361}, 15);
    EXPECT_FALSE(controller.GetNewEncodeParam()) << "nobody is watching";

    for (const auto& c : cases) {
        controller.UpdateSubscriptionInfo(c.subscriptions);
        assist.UpdateSubscriptionInfo(c.subscriptions);
        const EncodeConfig* pConfig = controller.GetNewEncodeParam();
        ASSERT_TRUE(pConfig);
        // The assistant needs both the subscriptions and the matching configuration before it is
        // asked for priorities.
        assist.SetEncodeParam(*pConfig);

        const LayerEncodeConfig& layer = pConfig->pLayers[0];
        // The odd 641x361 is rounded up to even numbers.
        EXPECT_EQ(SizeOf(layer), (Resolution{642, 362}));
        EXPECT_EQ(std::vector(layer.temporal_fps, layer.temporal_fps + layer.temporal_num), c.rates);
        for (uint8_t t = 0; t < layer.temporal_num; ++t) {
            const PriorityElement priorities = assist.GetLayerPriority({.uTemporalId = t});
            EXPECT_EQ(Bytes(&priorities.values[0], &priorities.values[priorities.count]), c.priorities[t]);
        }
        EXPECT_EQ(assist.GetLayerPriority({.iFlag = kIFlagKey}), PriorityElement{4});
    }

    controller.UpdateSubscriptionInfo({1, 1, 1, 1});
    controller.EnableOneAttendeeRecord(true);
    // A raw rate of 0.05 is lifted to 0.1.
    controller.UpdateRawVideoFormat({640, 360}, 0.05f);
    const LayerEncodeConfig& layer = controller.GetNewEncodeParam()->pLayers[0];
    EXPECT_EQ(layer.temporal_num, 1);
    EXPECT_FLOAT_EQ(layer.fps, 0.1f);
}

class DShareEncodeControllerTest : public testing::Test
{
protected:
    void Start(uint32_t ulBandwidth)
    {
        m_controller.UpdateRawVideoFormat(kSize720p, 30);
        // The raw format alone yields no configuration; the bandwidth must be known too.
        EXPECT_FALSE(m_controller.GetNewEncodeParam());
        m_controller.UpdateNetworkBandwidth(ulBandwidth, 0);
        ASSERT_TRUE(m_controller.GetNewEncodeParam());
    }

    const LayerEncodeConfig& Layer()
    {
        // The result is ignored because null only means that nothing is new; the current
        // configuration is read either way.
        m_controller.GetNewEncodeParam();
        return m_controller.GetCurrentEncodeConfig()->pLayers[0];
    }

    bool Second(uint32_t ulKbps, uint32_t ulPassPercent)
    {
        m_clock.Advance(1001);
        // One kbit/s is 125 bytes a second, so 1000 at 79 percent reports 125,000 bytes sent and
        // 98,750 passed.
        return m_controller.UpdateSwitchFeedback({ulKbps * 125, ulKbps * 125 * ulPassPercent / 100, 0, 1000});
    }

    float FpsAfterASecondAt(uint8_t uQp, size_t nBytes = 100)
    {
        const Bytes data(nBytes);
        const EncodedLayer layer{.data = data, .uAverageQp = uQp};
        // Two reports 1001 ms apart are needed, so that the second one finds a full second
        // elapsed. The layer only refers to the data, which must outlive both calls.
        m_controller.UpdateFrameQpInfo({&layer, 1});
        m_clock.Advance(1001);
        m_controller.UpdateFrameQpInfo({&layer, 1});
        return Layer().fps;
    }

    CManualClock m_clock;
    CDShareEncodeController m_controller;
};

TEST_F(DShareEncodeControllerTest, TheBandwidthGivesTheBitRateAndTheFirstFrameRate)
{
    Start(474'000);
    // The bit rate is 95 percent of the bandwidth: 474,000 * 0.95 = 450,300.
    EXPECT_EQ(Layer().bitrate, 450'300u);
    EXPECT_FLOAT_EQ(Layer().fps, 3);

    m_controller.UpdateNetworkBandwidth(490'000, 0);
    // A small rise, from 474,000 to 490,000, has to wait until more than two seconds have gone by.
    // The jump to 44,000,000 below is taken at once.
    EXPECT_FALSE(m_controller.GetNewEncodeParam());
    m_clock.Advance(2001);
    m_controller.UpdateNetworkBandwidth(490'000, 0);
    EXPECT_EQ(Layer().bitrate, 465'500u);
    m_controller.UpdateNetworkBandwidth(44'000'000, 0);
    EXPECT_EQ(Layer().bitrate, 4'500'000u) << "all that 720p can use, and no wrapped product";
}

TEST_F(DShareEncodeControllerTest, ThePassRateTrimsTheBitRate)
{
    Start(1'200'000);
    Second(1000, 79);
    EXPECT_EQ(Layer().bitrate, 1'100'000u);
    // A 99 percent pass rate holds the bit rate; only the full 100 percent below raises it, by
    // 100,000. The ten poor seconds in between end at 500,000.
    Second(1000, 99);
    EXPECT_EQ(Layer().bitrate, 1'100'000u);
    for (int i = 0; i < 10; ++i)
        Second(1000, 50);
    EXPECT_EQ(Layer().bitrate, 500'000u);
    Second(1000, 100);
    EXPECT_EQ(Layer().bitrate, 600'000u);
}

TEST_F(DShareEncodeControllerTest, OvershootLowersTheQualityAndCalmResetsTheSwitch)
{
    Start(400'000);
    EXPECT_FALSE(Second(604, 100));
    EXPECT_EQ(Layer().layer_qos_level, kQosNormal);
    // Every third calm second asks for a reset, after which the count begins again.
    for (const bool bReset : {false, false, true, false, false, true})
        EXPECT_EQ(Second(400, 100), bReset);
    EXPECT_EQ(Layer().layer_qos_level, kQosHigh);
}

TEST_F(DShareEncodeControllerTest, CoarsePicturesCostFrameRate)
{
    Start(2'000'000);
    // The calls build on one another: QP 31 costs nothing, 32 takes 4 off, 40 with large pictures
    // takes 8 off, and 25 gives 4 back.
    EXPECT_FLOAT_EQ(FpsAfterASecondAt(31), 30);
    EXPECT_FLOAT_EQ(FpsAfterASecondAt(32), 26);
    EXPECT_FLOAT_EQ(FpsAfterASecondAt(40, 50'000), 18);
    EXPECT_FLOAT_EQ(FpsAfterASecondAt(25), 22);
}

TEST(CursorEncoder, SendsEachNewShapeOnceAndThenPositions)
{
    const Bytes bits(28, 0xAA);
    // Numbers go out in big-endian order, so -1 becomes four 0xFF bytes and 1920 becomes 0, 0,
    // 0x07, 0x80.
    ASCursor cursor{7, {1, 2, 8, 3, 4, 1, 1, bits.data(), 2, bits.data(), 1}, {1920, 1080}, {-1, 0x0102}, 0};
    const Bytes position{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 2, 0, 0, 0, 7};
    const Bytes size{0, 0, 0x07, 0x80, 0, 0, 0x04, 0x38};
    const Bytes shape{0, 0, 0, 1, 0, 0, 0, 2, 0, 0,    0,    8, 0, 0, 0, 3,   0,
                      0, 0, 4, 1, 1, 0, 0, 0, 2, 0xAA, 0xAA, 0, 0, 0, 1, 0xAA};
    const auto expectMessage = [&](CCursorEncoder& encoder, std::initializer_list<Bytes> parts) {
        Bytes expected;
        for (const Bytes& part : parts)
            expected.insert(expected.end(), part.begin(), part.end());
        const std::span message = encoder.Encode(cursor);
        EXPECT_EQ(Bytes(message.begin(), message.end()), expected);
    };

    CCursorEncoder data(kSharingDataCursor);
    // The second header byte is 0 or 2 with a shape and 1 or 3 without. Each encoder remembers the
    // shape it sent, so the order of these calls matters.
    expectMessage(data, {{0, 0}, position, shape});
    expectMessage(data, {{0, 1}, position});
    CCursorEncoder video(kSharingVideoCursor);
    expectMessage(video, {{0, 2}, position, size, shape});
    expectMessage(video, {{0, 3}, position});

    cursor.ulId = 8;
    cursor.info.ulAndBitsLen = cursor.info.ulXorBitsLen = 28;
    // The header takes 2 bytes, the position 12 and the shape 22 + 4 + 28 + 4 + 28 = 86, which
    // makes 100.
    EXPECT_EQ(data.Encode(cursor).size(), 100u);
    const std::span compressed = video.Encode(cursor);
    EXPECT_EQ(compressed[0], 1);
    // The first byte marks compression and stays outside the compressed part. The rest unpacks to
    // 1 + 12 + 8 + 86 = 107 bytes, the 8 being the screen size.
    EXPECT_EQ(huffman_decode_memory(compressed.subspan(1))->size(), 107u);

    cursor.ulId = 9;
    // A length without its bits makes the whole message empty instead of sending part of a shape.
    cursor.info.pXorBits = nullptr;
    EXPECT_TRUE(data.Encode(cursor).empty());
}

TEST(ASCursorPacker, CutsAMessageIntoNumberedPieces)
{
    CSimpleBufferPool pool;
    const PacketList packets = CASCursorPacker().Pack(Bytes(2500, 9), 0x01020304, pool);
    ASSERT_EQ(packets.size(), 3u);
    const auto sequence = [&](size_t i) { return packets[i]->Data()[2] << 8 | packets[i]->Data()[3]; };
    for (size_t i = 0; i < 3; ++i) {
        const uint8_t* p = packets[i]->Data();
        // Each packet has an 8-byte header and the message is shared out evenly: 834 + 833 + 833 =
        // 2500.
        EXPECT_EQ(packets[i]->DataLength(), i == 0 ? 842u : 841u);
        // The first byte is 0x20 on the first piece and 0x10 on the last. Bytes 2 and 3 are
        // compared with themselves, as the sequence number is checked separately.
        EXPECT_EQ(Bytes(p, p + 9), (Bytes{Bytes{0x20, 0, 0x10}[i], 0, p[2], p[3], 1, 2, 3, 4, 9}));
        // Only differences are compared, since the first number is not known. The 16-bit cast
        // keeps them right across a wrap: 0 - 0xFFFF gives 1.
        EXPECT_EQ(static_cast<uint16_t>(sequence(i) - sequence(0)), i);
    }
}

} // namespace
} // namespace vantu
