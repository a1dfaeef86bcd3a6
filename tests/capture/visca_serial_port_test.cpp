// VISCA over real serial ports.
#include "capture/visca_cable.h"
#include "core/ref_ptr.h"
#include "support/engine_fixture.h"
#include "vantu/camera_control.h"

namespace vantu {
namespace {

constexpr uint32_t kEnginePort = CViscaCable::kEnginePort;

// Lays a new cable for each test, with the camera still switched off.
class ViscaSerialTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so no test opens a port that is not
        // there.
        if (!m_cable.IsLaid())
            GTEST_SKIP() << "needs Wine and VANTU_SOURCE_DIR";
    }

    // Declared before m_pCamera, so the fixture lets go of the camera control before the cable is
    // taken down.
    CViscaCable m_cable;
    RefPtr<IKvUnknown> m_pCamera;
};

TEST_F(ViscaSerialTest, AMissingPortOrASilentCameraFailsCreation)
{
    EXPECT_EQ(m_content.CreateVISCAControl(99, m_pCamera.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("CVISCASerialPort::Create() CreateFile failed"));
    // This port opens, but nobody called SwitchCameraOn, so the first request stays unanswered.
    EXPECT_EQ(m_content.CreateVISCAControl(kEnginePort, m_pCamera.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("ReceivePackage() no more data."));
}

TEST_F(ViscaSerialTest, PresetsDuringMotionGetTheirOwnReplies)
{
    // Has to come first, because creating the control already needs replies.
    m_cable.SwitchCameraOn();
    RefPtr<IPTZFControllor> pController;
    ASSERT_EQ(m_content.CreateVISCAControl(kEnginePort, m_pCamera.Put()), kOk) << m_log.Errors();
    ASSERT_EQ(m_content.CreatePTZFControllor(m_pCamera.Get(), pController.Put()), kOk);
    for (uint32_t ulRound = 0; ulRound < 6; ++ulRound) {
        pController->Start(ulRound % 2 ? 1 : -1, 0, 1, 0, kPatienceMs);
        // The log keeps growing over the rounds, so round 0 waits for the first end message and
        // round 5 for the sixth. The round also serves as the preset, which keeps it within 0 to
        // 5.
        while (m_log.Count("DoRelPTZFMotion_Zoom end.") <= ulRound) {
            ASSERT_EQ(Query<IPTZFFeaturePreset>(pController)->GotoPreset(ulRound), kOk) << m_log.Errors();
            SleepMs(1);
        }
    }
    pController.Reset();
    EXPECT_EQ(m_log.Errors(), "");
}

} // namespace
} // namespace vantu
