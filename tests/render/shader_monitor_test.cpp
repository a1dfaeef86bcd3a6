#include "render/common/shader_monitor.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

class ShaderMonitor : public testing::Test
{
protected:
    void Draw(int nFrames, uint32_t ulMsEach, ShaderCost cost = ShaderCost::kExpensive)
    {
        for (int i = 0; i < nFrames; ++i) {
            m_monitor.StartRender();
            m_monitor.SetCurrentShader(cost);
            m_clock.Advance(ulMsEach);
            m_monitor.FinishRender();
        }
    }

    CManualClock m_clock;
    CShaderMonitor m_monitor;
};

TEST_F(ShaderMonitor, CountsOnlyExpensiveFramesAboveTheThreshold)
{
    Draw(100, 500, ShaderCost::kCheap);
    Draw(100, 25);
    EXPECT_TRUE(m_monitor.AllowsExpensiveShader());
}

TEST_F(ShaderMonitor, ALongFastRunForgivesButDegradingIsFinal)
{
    Draw(29, 26);
    Draw(400, 1);
    Draw(29, 60);
    EXPECT_TRUE(m_monitor.AllowsExpensiveShader());
    Draw(1, 60);
    EXPECT_FALSE(m_monitor.AllowsExpensiveShader());
    Draw(1000, 1);
    EXPECT_FALSE(m_monitor.AllowsExpensiveShader());
}

TEST_F(ShaderMonitor, AShorterFastRunDoesNotForgive)
{
    Draw(29, 26);
    Draw(399, 1);
    Draw(1, 60);
    EXPECT_FALSE(m_monitor.AllowsExpensiveShader());
}

} // namespace
} // namespace vantu
