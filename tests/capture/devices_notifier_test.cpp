/*
 * Checks that device change messages from Windows become calls to an observer. The fixture is that
 * observer: SendDeviceChange hands over a message, PumpMessages runs the loop in which the
 * callbacks come, and m_events records them in order. The notifier lives as long as m_pNotifier,
 * which a test may release even inside a callback.
 */
#include "capture/camera_fixture.h"
#include "capture/message_pump.h"
#include "virtual_camera/hot_plug.h"

namespace vantu {
namespace {

class NotifierTest : public CameraTest, public IVideoCapDeviceNotificationObserver
{
protected:
    using Events = std::vector<std::pair<std::wstring, VideoCapDeviceChange>>;

    NotifierTest() { EXPECT_EQ(m_content.CreateVideoCapDevicesNotifier(this, m_pNotifier.Put()), kOk); }

    KvResult OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change) override
    {
        // Releases the notifier while it is still calling, the hardest moment for it; the event is
        // recorded all the same.
        if (m_bReleaseInCallback)
            m_pNotifier.Reset();
        m_events.emplace_back(szDevicePath, change);
        return kOk;
    }

    RefPtr<IKvUnknown> m_pNotifier;
    Events m_events;
    bool m_bReleaseInCallback = false;
};

TEST_F(NotifierTest, ReportsCamerasInOrderAndOnlyFromTheMessageLoop)
{
    Plug();
    m_cameras[0].Announce(true);
    // This and the next message must leave no trace: one has another event type, the other a
    // foreign device class.
    SendDeviceChange(DBT_DEVICEQUERYREMOVE, L"another event");
    SendDeviceChange(DBT_DEVICEARRIVAL, L"another class", GUID_NULL);
    SendDeviceChange(DBT_DEVICEREMOVECOMPLETE, L"gone");
    // Sending only queues the reports; the observer is not called until the loop runs.
    EXPECT_TRUE(m_events.empty());

    PumpMessages();
    ASSERT_EQ(m_events, (Events{{UsbDevicePath(0x1234, 0x5678, kVideoClass), VideoCapDeviceChange_Added},
                                {L"gone", VideoCapDeviceChange_Removed}}));
    // The reported path must identify the camera that the device list returns, though it was
    // announced under the video class.
    EXPECT_EQ(Device()->IsItMe(m_events[0].first.c_str()), kOk);
}

TEST_F(NotifierTest, ReleasingItInsideTheCallbackEndsTheReports)
{
    m_bReleaseInCallback = true;
    SendDeviceChange(DBT_DEVICEARRIVAL, L"first");
    // Already queued when the first report releases the notifier, and still it must not arrive.
    SendDeviceChange(DBT_DEVICEARRIVAL, L"second");
    PumpMessages();
    EXPECT_EQ(m_events, (Events{{L"first", VideoCapDeviceChange_Added}}));
    // The result counts the notifier windows that were reached, and the only one went with its
    // notifier.
    EXPECT_EQ(SendDeviceChange(DBT_DEVICEARRIVAL, L"third"), 0);
}

TEST_F(NotifierTest, EachHasItsOwnWindowAndNeedsAnObserver)
{
    RefPtr<IKvUnknown> pSecond;
    EXPECT_EQ(m_content.CreateVideoCapDevicesNotifier(nullptr, pSecond.Put()), kFailed);
    EXPECT_EQ(m_content.CreateVideoCapDevicesNotifier(this, pSecond.Put()), kOk);
    // One window of the fixture's notifier and one of pSecond; the attempt without an observer
    // left none behind.
    EXPECT_EQ(SendDeviceChange(DBT_DEVICEARRIVAL, L"path"), 2);
}

} // namespace
} // namespace vantu
