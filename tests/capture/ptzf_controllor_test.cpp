#include "capture/control/ptzf_controllor.h"

#include <map>
#include <mutex>

#include "support/engine_fixture.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "vantu/video_capturer.h"

namespace vantu {
namespace {

constexpr uint32_t kLongMs = 10 * kPatienceMs;
constexpr uint32_t kClockSlackMs = 20;

using Write = std::pair<uint32_t, int32_t>; // property and value
using Writes = std::vector<Write>;

// A camera object that is its own capturer and device, so that it can have any USB numbers.
class CFakeCamera final : public CComponent<IVideoCameraPTZF, IVideoCapturer, IVideoCapDevice, IKUBIControl>
{
public:
    struct Control
    {
        int32_t lMin;
        int32_t lMax;
        int32_t lStep;
        int32_t lDefault;
        int32_t lValue = 0;
    };

    KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override
    {
        return iid == IKUBIControl::kIid && !bStand ? kNoInterface
                                                    : CImplements::NonDelegatingQueryInterface(iid, ppOut);
    }

    KvResult VideoCameraPTZFGet(uint32_t ulProperty, int32_t* plValue) override
    {
        return StoreResult(Site("VideoCameraPTZFGet"), controls.at(ulProperty).lValue, plValue);
    }

    KvResult VideoCameraPTZFSet(uint32_t ulProperty, int32_t lValue) override
    {
        if (onWrite)
            onWrite();
        const std::lock_guard guard(m_lock);
        controls.at(ulProperty).lValue = lValue;
        m_writes.emplace_back(ulProperty, lValue);
        return kOk;
    }

    KvResult VideoCameraPTZFGetRange(uint32_t ulProperty, int32_t* plMin, int32_t* plMax, int32_t* plStep,
                                     int32_t* plDefault) override
    {
        if (!controls.contains(ulProperty))
            return kFailed;
        const Control& c = controls.at(ulProperty);
        std::tie(*plMin, *plMax, *plStep, *plDefault) = std::tie(c.lMin, c.lMax, c.lStep, c.lDefault);
        return kOk;
    }

    KvResult GetCurrentCapDevice(IVideoCapDevice** ppDevice) override
    {
        return QueryInterface(IVideoCapDevice::kIid, reinterpret_cast<void**>(ppDevice));
    }
    KvResult GetUsbVidPid(uint32_t* pulVid, uint32_t* pulPid) override
    {
        *pulVid = ulUsbId >> 16;
        return StoreResult(Site("GetUsbVidPid"), ulUsbId & 0xFFFF, pulPid);
    }

    KvResult ConnectInput(IVideoInput*) override { return kFailed; }
    KvResult DisconnectInput() override { return kFailed; }
    KvResult GetConnectedInput(IVideoInput**) override { return kFailed; }
    KvResult Start() override { return kFailed; }
    KvResult Stop() override { return kFailed; }
    KvResult GetOutputVideoFormat(VideoFormat*, float*) override { return kFailed; }
    KvResult GetReadableName(char*, uint32_t*) override { return kFailed; }
    KvResult GetCapabilities(uint32_t, VideoCapCapability*) override { return kFailed; }
    KvResult GetUniqueString(char*, uint32_t*) override { return kFailed; }
    KvResult IsItMe(const wchar_t*) override { return kFailed; }
    KvResult CanShowProperties() override { return kFailed; }
    KvResult ShowProperties(const char*, uint32_t, WindowHandle) override { return kFailed; }
    KvResult GetCameraLevel(uint32_t*) override { return kFailed; }
    KvResult GetReservedValue(uint32_t*) override { return kFailed; }

    Writes AllWrites()
    {
        const std::lock_guard guard(m_lock);
        return m_writes;
    }

    Writes FirstWrites(size_t count)
    {
        EXPECT_TRUE(Eventually([&] { return AllWrites().size() >= count; }));
        Writes writes = AllWrites();
        writes.resize(count);
        return writes;
    }

    uint32_t ulUsbId = 0x1234'5678;
    bool bStand = false;
    std::map<uint32_t, Control> controls;
    std::function<void()> onWrite;

private:
    TraceSite Site(const char* szOperation) const { return {this, "CFakeCamera", szOperation}; }

    std::mutex m_lock;
    Writes m_writes;
};

constexpr CFakeCamera::Control kSpeed{-5, 5, 1, 3};
constexpr CFakeCamera::Control kPosition{-600, 600, 3, 0};

class PtzfTest : public EngineTest
{
protected:
    KvResult Create() { return CPTZFControllor::CreateInstance(m_pCamera->Unknown(), m_pController.Put()); }

    RefPtr<CFakeCamera> m_pCamera = MakeComponent<CFakeCamera>();
    RefPtr<IPTZFControllor> m_pController;
};

TEST_F(PtzfTest, OffersTheAxesThatTheCameraCanMove)
{
    EXPECT_EQ(Create(), kFailed);
    m_pCamera->controls = {{kPTZFPanRelative, kSpeed}, {kPTZFTilt, {9, 1, 1, 0}}, {kPTZFZoom, kPosition}};
    ASSERT_EQ(Create(), kOk);
    std::array<bool, 4> axes{};
    m_pController->GetCapabilities(&axes[0], &axes[1], &axes[2], &axes[3]);
    EXPECT_EQ(axes, (std::array{true, false, true, false}));
    EXPECT_FALSE(Query<IPTZFFeaturePreset>(m_pController));
    EXPECT_EQ(m_pController->Continue(1, 0, 0, 0), kNothingDone);
    EXPECT_EQ(m_pController->Stop(1, 0, 0, 0), kNothingDone);
}

TEST_F(PtzfTest, SendsSpeedsOnceStopsFirstAndKeepsThemApart)
{
    std::vector<uint32_t> times;
    m_pCamera->controls = {{kPTZFPanRelative, kSpeed}, {kPTZFZoomRelative, {-1, 1, 1, 0}}};
    m_pCamera->onWrite = [&] { times.push_back(SystemNowMs()); };
    ASSERT_EQ(Create(), kOk);
    m_pController->Start(-1, 0, 0, 0, kLongMs);
    m_pController->Start(-7, 0, 0, 0, kLongMs);
    m_pController->Stop(0, 0, 1, 0);
    m_pController->Start(0, 0, 1, 0, kLongMs);
    m_pController->Stop(0, 0, 1, 0);

    EXPECT_EQ(m_pCamera->FirstWrites(6), (Writes{{7, 0}, {5, -3}, {5, 0}, {7, 1}, {5, 0}, {7, 0}}));
    EXPECT_TRUE(m_log.Has("ProcessCmd(CMD_Stop) mismatch! (0,0,1,0) cur(-1,0,0,0)."));
    EXPECT_GE(times[2] - times[1] + kClockSlackMs, 50U);
    EXPECT_GE(times[4] - times[3] + kClockSlackMs, 50U);
}

TEST_F(PtzfTest, SilenceStopsTheCameraAndContinueStartsTheWaitAnew)
{
    constexpr uint32_t kDurationMs = 800;
    constexpr uint32_t kContinueAtMs = 200;
    m_pCamera->controls = {{kPTZFPanRelative, kSpeed}};
    ASSERT_EQ(Create(), kOk);
    const uint32_t ulStartMs = SystemNowMs();
    m_pController->Start(1, 0, 0, 0, kDurationMs);
    SleepMs(kContinueAtMs);
    m_pController->Continue(1, 0, 0, 0);
    ASSERT_TRUE(m_log.WaitFor("ProcessCmd(CMD_Continue)"));
    const bool bInTime = !m_log.Has("CmdTimeoutCallBack()"); // unless the machine stalled

    EXPECT_EQ(m_pCamera->FirstWrites(2), (Writes{{5, 3}, {5, 0}}));
    EXPECT_GE(SystemNowMs() - ulStartMs + kClockSlackMs, kDurationMs + (bInTime ? kContinueAtMs : 0));
}

TEST_F(PtzfTest, SlowModelsGetTheirStepsFurtherApart)
{
    constexpr uint32_t kStand = 0;
    for (const auto& [ulUsbId, ulPeriodMs] :
         {std::pair(0x046D'3530U, 300U), {0x0AC8'3530U, 300U}, {0x25C1'0001U, 80U}, {kStand, 125U}}) {
        m_pCamera = MakeComponent<CFakeCamera>();
        m_pCamera->ulUsbId = ulUsbId;
        m_pCamera->bStand = ulUsbId == kStand;
        m_pCamera->controls = {{kPTZFZoom, kPosition}};
        ASSERT_EQ(Create(), kOk);
        const uint32_t ulStartMs = SystemNowMs();
        m_pController->Start(0, 0, 1, 0, kLongMs);
        m_pCamera->FirstWrites(2);
        EXPECT_GE(SystemNowMs() - ulStartMs + kClockSlackMs, ulPeriodMs) << std::hex << ulUsbId;
    }
}

TEST_F(PtzfTest, TheTimeOutOfAnEarlierMotionDoesNotStopALaterOne)
{
    m_pCamera->controls = {{kPTZFPanRelative, kSpeed}, {kPTZFZoom, kPosition}};
    ASSERT_EQ(Create(), kOk);
    // The second write is the first zoom step. The worker is held there until the time-out lies behind a new Start.
    m_pCamera->onWrite = [&, nWrites = 0]() mutable {
        if (++nWrites == 2) {
            m_pController->Start(-1, 0, 0, 0, kLongMs);
            EXPECT_TRUE(Eventually([&] { return m_log.Has("CmdTimeoutCallBack() timeout 1"); }));
        }
    };
    m_pController->Start(1, 0, 1, 0, 1000);
    ASSERT_TRUE(m_log.WaitFor("ProcessCmd(CMD_Timeout)"));
    if (m_log.Has("ProcessCmd(CMD_Timeout) (1,0,1,0)"))
        GTEST_SKIP() << "the machine stalled for the whole duration";
    EXPECT_TRUE(m_log.Has("expired time out commond! (1) now(2)."));
    EXPECT_EQ(m_pCamera->AllWrites().back(), (Write{5, -3}));
}

TEST_F(PtzfTest, ReleaseStopsACameraInMotion)
{
    m_pCamera->controls = {{kPTZFTiltRelative, kSpeed}};
    ASSERT_EQ(Create(), kOk);
    m_pController->Start(0, 1, 0, 0, kLongMs);
    m_pCamera->FirstWrites(1);
    m_pController.Reset();
    EXPECT_EQ(m_pCamera->AllWrites(), (Writes{{6, 3}, {6, 0}}));
}

TEST_F(PtzfTest, ARoboticStandMayStartWithoutAxesAndCanInvertTilt)
{
    m_pCamera->bStand = true;
    ASSERT_EQ(Create(), kOk);
    m_pCamera->controls = {{kPTZFTiltRelative, kSpeed}, {kPTZFPan, kPosition}};
    Query<IKUBIPTZFControllor>(m_pController)->SetTiltInverted(true);
    m_pController->Start(1, 1, 0, 0, kLongMs);
    m_pController->Stop(1, 1, 0, 0);
    EXPECT_EQ(m_pCamera->FirstWrites(2), (Writes{{6, -3}, {6, 0}}));
}

TEST_F(PtzfTest, EachModelMovesInItsOwnWay)
{
    const std::map<uint32_t, CFakeCamera::Control> allSpeeds{{5, kSpeed}, {6, kSpeed}, {7, kSpeed}, {8, kSpeed}};
    const struct
    {
        uint32_t ulUsbId;
        const char* szTraced;
        std::map<uint32_t, CFakeCamera::Control> controls;
        std::array<int8_t, 4> directions;
        Writes writes;
    } cases[] = {
        {0x2574'0999,
         "standard 2574 0999",
         {{2, kPosition}, {4, {0, 1, 0, 0}}},
         {0, 1, 0, 1},
         {{2, -3}, {4, 1}, {2, -6}, {4, 1}}},
        {0x046D'0001, "Create() CPTZFControllor_vid_046d", {{2, kPosition}}, {0, 1, 0, 0}, {{2, 3}, {2, 6}}},
        {0x046D'0837, "vid_046d_pid_0837", {{3, {100, 500, 100, 100, 100}}}, {0, 0, 1, 0}, {{3, 200}, {3, 270}}},
        {0x046D'3530, "vid_046d_pid_3530", {{2, kPosition}}, {0, 1, 0, 0}, {{2, -3}}},
        {0x0AC8'3530, "vid_0ac8_pid_3530", {{1, kPosition}}, {-1, 0, 0, 0}, {{1, -3}}},
        {0x25C1'7777, "CPTZFControllor_vid_25c1", {{1, kPosition}}, {1, 0, 0, 0}, {{1, 3}, {1, 6}}},
        {0x2B93'0001, "CPTZFControllor_vid_2b93", {{1, kPosition}}, {1, 0, 0, 0}, {{1, 3}}},
        {0x2574'0900,
         "vid_2574_pid_0900",
         {{5, kSpeed}, {7, kSpeed}, {3, {48, 2544, 1, 48, 48}}},
         {1, 0, 1, 0},
         {{5, -1}, {3, 57}, {3, 66}}},
        {0x04B4'00FA, "vid_04b4_pid_00fa", allSpeeds, {-1, 0, 1, 1}, {{5, 416}, {5, 352}, {7, 2}}},
        {0x04B4'00FA, "vid_04b4_pid_00fa", allSpeeds, {1, 1, -1, 0}, {{5, 384}, {5, 288}, {7, 3}}},
        // The first step takes no time into account; after one of 30 ms a travel has 150 steps.
        {0x04DA'2456, "vid_04da_pid_2456", {{1, {-600, 600, 1, 0}}}, {1, 0, 0, 0}, {{1, 3}, {1, 11}}},
        {0x04DA'2468, "vid_04da_pid_2468", {{2, kPosition}}, {0, 1, 0, 0}, {{2, 3}, {2, 9}}},
        {0x04DA'2469, "vid_04da_pid_2469", {{3, kPosition}}, {0, 0, -1, 0}, {{3, -3}, {3, -15}}},
    };
    CManualClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szTraced);
        m_log.Clear();
        m_pCamera = MakeComponent<CFakeCamera>();
        m_pCamera->ulUsbId = c.ulUsbId;
        m_pCamera->controls = c.controls;
        m_pCamera->onWrite = [&] { clock.Advance(30); };
        ASSERT_EQ(Create(), kOk);
        EXPECT_TRUE(m_log.Has(c.szTraced));
        m_pController->Start(c.directions[0], c.directions[1], c.directions[2], c.directions[3], kLongMs);
        EXPECT_EQ(m_pCamera->FirstWrites(c.writes.size()), c.writes);
        m_pController.Reset();
    }
}

TEST_F(PtzfTest, ModelsThatLackWhatTheyNeedGetNoController)
{
    m_pCamera->controls = {{kPTZFPanRelative, kSpeed}, {kPTZFTiltRelative, kSpeed}, {kPTZFZoom, kPosition}};
    for (const uint32_t ulUsbId : {0x04B4'00FAU, 0x046D'0853U, 0x2574'0910U}) {
        m_pCamera->ulUsbId = ulUsbId;
        EXPECT_EQ(Create(), kFailed) << std::hex << ulUsbId;
    }
}

} // namespace
} // namespace vantu
