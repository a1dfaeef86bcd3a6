/*
 * Checks the jitter bound that CPacketIat derives from frame stamps and arrival times, which
 * Arrive moves on together while each test picks the gaps.
 */
#include "transport/play/packet_iat.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

class PacketIat : public testing::Test
{
protected:
    // Frames stamped 40 ms apart.
    void Arrive(uint32_t ulGapMs, uint32_t ulFrames = 1)
    {
        for (uint32_t i = 0; i < ulFrames; ++i)
            m_iat.UpdateIat(m_ulStamp += 3600, m_ulNow += ulGapMs);
    }

    CPacketIat m_iat;
    uint32_t m_ulStamp = 0xFFFF0000; // wraps soon
    uint32_t m_ulNow = 1000;
};

TEST_F(PacketIat, AStallRaisesTheBoundForMinutes)
{
    Arrive(40, 100);
    EXPECT_EQ(m_iat.GetJitterMs(), 200u);

    Arrive(1040);
    // These 25 frames arrive at once and make up the 1000 ms that the stall added to its frame's
    // 40.
    Arrive(0, 25);
    Arrive(40, 4900);
    EXPECT_EQ(m_iat.GetJitterMs(), 995u); // the sum leaked 1040/256 ms during the stall

    Arrive(40, 5000);
    EXPECT_NEAR(m_iat.GetJitterMs(), 500, 1);
}

TEST_F(PacketIat, APauseIsNoJitter)
{
    Arrive(40, 10);
    Arrive(11000);
    EXPECT_EQ(m_iat.GetJitterMs(), 200u);
}

TEST_F(PacketIat, AStampThatStepsBackCountsAsLateByThatMuch)
{
    Arrive(40, 10);
    // Arrive adds one frame again, so the stamp ends 9 frames or 360 ms back while no time has
    // passed.
    m_ulStamp -= 10 * 3600;
    Arrive(0);
    EXPECT_EQ(m_iat.GetJitterMs(), 360u);
}

} // namespace
} // namespace vantu
