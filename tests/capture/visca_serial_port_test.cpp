// VISCA over real serial ports, which under Wine are two pseudo-terminals joined by null_modem.py.
#include "capture/control/visca_serial_port.h"

#include <windows.h>

#include <atomic>
#include <thread>

#include "capture/visca_camera.h"
#include "core/ref_ptr.h"
#include "support/engine_fixture.h"
#include "support/wait.h"
#include "vantu/camera_control.h"

namespace vantu {
namespace {

constexpr uint32_t kEnginePort = 61;
constexpr uint32_t kCameraPort = 62;
constexpr char kFlagFile[] = R"(C:\null_modem_ready)";

class ViscaSerialTest : public EngineTest
{
protected:
    static void SetUpTestSuite()
    {
        const char* szSourceFolder = getenv("VANTU_SOURCE_DIR");
        if (!szSourceFolder || !getenv("WINEPREFIX"))
            return;
        std::string strCommand =
            std::string("python3 \"") + szSourceFolder + "/tests/capture/null_modem.py\" null_modem_ready com61 com62";
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        CreateProcessA(R"(Z:\usr\bin\python3)", strCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process);
        EXPECT_TRUE(Eventually(HasCable));
    }

    static void TearDownTestSuite() { DeleteFileA(kFlagFile); }
    static bool HasCable() { return GetFileAttributesA(kFlagFile) != INVALID_FILE_ATTRIBUTES; }

    void SetUp() override
    {
        if (!HasCable())
            GTEST_SKIP() << "needs Wine and VANTU_SOURCE_DIR";
    }

    ~ViscaSerialTest() override
    {
        m_bEnd = true;
        if (m_camera.joinable())
            m_camera.join();
    }

    // The camera takes a moment over each request, in which another one would get in its way.
    void SwitchCameraOn()
    {
        ASSERT_TRUE(m_cameraPort.Create(kCameraPort));
        m_cameraPort.Purge();
        m_camera = std::thread([this] {
            std::vector<uint8_t> request;
            for (uint8_t ucByte = 0; !m_bEnd;) {
                if (m_cameraPort.ReceiveData({&ucByte, 1}) != 1U || (request.push_back(ucByte), ucByte != 0xFF))
                    continue;
                SleepMs(2);
                m_cameraPort.TransmitData(ViscaReplyTo(std::exchange(request, {})));
            }
        });
    }

    CVISCASerialPort m_cameraPort;
    std::atomic<bool> m_bEnd = false;
    std::thread m_camera;
    RefPtr<IKvUnknown> m_pCamera;
};

TEST_F(ViscaSerialTest, AMissingPortOrASilentCameraFailsCreation)
{
    EXPECT_EQ(m_content.CreateVISCAControl(99, m_pCamera.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("CVISCASerialPort::Create() CreateFile failed"));
    EXPECT_EQ(m_content.CreateVISCAControl(kEnginePort, m_pCamera.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("ReceivePackage() no more data."));
}

TEST_F(ViscaSerialTest, PresetsDuringMotionGetTheirOwnReplies)
{
    SwitchCameraOn();
    RefPtr<IPTZFControllor> pController;
    ASSERT_EQ(m_content.CreateVISCAControl(kEnginePort, m_pCamera.Put()), kOk) << m_log.Errors();
    ASSERT_EQ(m_content.CreatePTZFControllor(m_pCamera.Get(), pController.Put()), kOk);
    for (uint32_t ulRound = 0; ulRound < 6; ++ulRound) {
        pController->Start(ulRound % 2 ? 1 : -1, 0, 1, 0, kPatienceMs);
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
