// One direction of a call with a room system: standard RTP over UDP, to or from another program.
#include "room_viewer.h"

#include "test_scene/test_scene.h"
#include "vantu/session.h"

#include <chrono>
#include <memory>

using namespace vantu;

namespace {

constexpr uint32_t kSenderSSRC = 0x56414E54;
constexpr uint8_t kPayloadType = 96;
constexpr VideoSize kSceneSize{1280, 720};
// In a real call the far end says this: Baseline profile, level 3.1, 2 Mbit/s.
constexpr H264Capability kFarEnd{{66 << kH264IdcShift, 31 << kH264IdcShift, 2'000'000}, kPacketizationNonInterleaved};
// A player that joins late has no way to ask for an IDR picture.
constexpr uint32_t kIdrPeriodSeconds = 3;

// Sends the login screen, a clip or the test scene.
class CRoomSender final : private VideoEngine2Sink
{
public:
    CRoomSender(GVeneer& veneer, VideoCapture& sources, const Options& options, CRtpPort::Handler sendRtp,
                CRtpPort::Handler sendRtcp)
        : m_veneer(veneer), m_sources(sources), m_sendRtp(std::move(sendRtp)), m_sendRtcp(std::move(sendRtcp))
    {
        CHECK(veneer.CreateVideoEngine2(this, &m_pEngine));
        CHECK(Send().CreateSendChannel(kSenderSSRC, kPayloadType, kVideoChannelTypeH264, 0, &m_hChannel));
        CHECK(Send().SetCapabilityParameter(m_hChannel, &kFarEnd, false));
        if (options.bLoginScreen)
            ShowLoginScreen();
        else
            m_feeder = std::jthread([this, &options](std::stop_token stop) { Feed(options.source, stop); });
    }

    ~CRoomSender()
    {
        m_feeder = {};
        m_sources.DisconnectHBLoginFromSendChannel2(m_hLogin, m_hChannel);
        m_sources.HBLoginSource_Destroy(m_hLogin);
        Send().DestroySendChannel(m_hChannel);
        m_veneer.DestroyVideoEngine2(m_pEngine);
    }

    void SendIdr() { Send().SendIDRFrame(m_hChannel); }
    void OnRtcp(CRtpPort::Packet packet)
    {
        m_pEngine->ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size()));
    }

private:
    VideoSendChannel2& Send() const { return *m_pEngine->GetVideoSendChannel2(); }

    void ShowLoginScreen()
    {
        CHECK(m_sources.HBLoginSource_Create(&m_hLogin));
        CHECK(m_sources.ConnectHBLoginToSendChannel2(m_hLogin, m_hChannel));
        CHECK(m_sources.HBLoginSource_UIEnterMeetingID(m_hLogin, "123456789", "ABCDE", kLoginNoMessage));
        CHECK(m_sources.HBLoginSource_Start(m_hLogin));
    }

    // No camera connects to a room sender; its pictures are put in one by one.
    void Feed(const std::string& clipPath, const std::stop_token& stop)
    {
        const std::unique_ptr<CY4mClip> pClip = CY4mClip::Open(clipPath);
        ScenePicture picture(pClip ? pClip->Width() : kSceneSize.ulWidth,
                             pClip ? pClip->Height() : kSceneSize.ulHeight);
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t ulNumber = 0; !stop.stop_requested(); ++ulNumber) {
            if (pClip)
                pClip->Read(ulNumber, picture);
            else
                DrawScene({0, ulNumber}, picture);
            std::this_thread::sleep_until(start + std::chrono::duration<double>(ulNumber / kFramesPerSecond));
            CHECK(Send().InsertOneFrame(m_hChannel, picture.Y(), picture.ulWidth, picture.ulHeight, false));
        }
    }

    KvResult SendRtpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        m_sendRtp({pData, ulLen});
        return kOk;
    }
    KvResult SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t) override
    {
        m_sendRtcp({pData, ulLen});
        return kOk;
    }

    GVeneer& m_veneer;
    VideoCapture& m_sources;
    const CRtpPort::Handler m_sendRtp;
    const CRtpPort::Handler m_sendRtcp;
    VideoEngine2* m_pEngine = nullptr;
    VideoSend2Handle m_hChannel = nullptr;
    IHBLoginSource* m_hLogin = nullptr;
    std::jthread m_feeder;
};

void Ignore(CRtpPort::Packet) {}

// Sends to the far end, and shows in a pane what it sent, as the far end decodes it.
class CSendingEnd
{
public:
    CSendingEnd(GVeneer& veneer, VideoEngine& video, const Options& options, CWindow::Pane& pane,
                const std::string& host, uint16_t usPort)
        : m_port(0, host, usPort), m_viewer(veneer, video, options, pane, Ignore)
    {
        const auto sendRtp = [this](CRtpPort::Packet packet) {
            m_port.SendRtp(packet);
            m_viewer.OnRtp(packet);
        };
        m_sender.emplace(veneer, *video.GetVideoCapture(), options, sendRtp,
                         std::bind_front(&CRtpPort::SendRtcp, &m_port));
        m_port.Start(Ignore, std::bind_front(&CRoomSender::OnRtcp, &*m_sender));
    }

    ~CSendingEnd() { Stop(); }

    void SendIdr() { m_sender->SendIdr(); }
    // What was sent stays in the pane.
    void Stop()
    {
        m_port.Stop();
        m_sender.reset();
    }
    uint32_t PicturesShown() const { return m_viewer.PicturesShown(); }

private:
    CRtpPort m_port;
    CRoomViewer m_viewer;
    std::optional<CRoomSender> m_sender;
};

// Shows in a pane the first stream that arrives at its port, and reports back to the far end.
class CListeningEnd
{
public:
    CListeningEnd(GVeneer& veneer, VideoEngine& video, const Options& options, CWindow::Pane& pane, uint16_t usPort)
        : m_port(usPort, "127.0.0.1", 0),
          m_viewer(veneer, video, options, pane, std::bind_front(&CRtpPort::SendRtcp, &m_port))
    {
        m_port.Start(std::bind_front(&CRoomViewer::OnRtp, &m_viewer), std::bind_front(&CRoomViewer::OnRtcp, &m_viewer));
    }
    ~CListeningEnd() { Stop(); }

    // What has arrived is still shown.
    void Stop() { m_port.Stop(); }
    uint16_t Port() const { return m_port.LocalPort(); }
    uint32_t PicturesShown() const { return m_viewer.PicturesShown(); }

private:
    CRtpPort m_port;
    CRoomViewer m_viewer;
};

// Gives the number of pictures shown: those received where this program listens, and otherwise those sent.
// Without a far end to send to or to listen for, it is both ends of the call itself, over loopback UDP.
uint32_t Run(GVeneer& veneer, VideoEngine& video, const Options& options)
{
    const bool bSending = options.usListenPort == 0;
    const bool bListening = options.usSendPort == 0;
    CWindow window(options.nWindowTop, bSending ? L"Sent, as the far end decodes it" : L"Received from the far end",
                   bSending && bListening ? L"Received over UDP" : L"");

    std::unique_ptr<CListeningEnd> listening;
    if (bListening)
        listening = std::make_unique<CListeningEnd>(veneer, video, options, bSending ? window.right : window.left,
                                                    options.usListenPort);
    std::unique_ptr<CSendingEnd> sending;
    if (bSending)
        sending = std::make_unique<CSendingEnd>(veneer, video, options, window.left,
                                                listening ? "127.0.0.1" : options.sendHost,
                                                listening ? listening->Port() : options.usSendPort);
    if (listening)
        std::printf("listening\n");

    // The options make this program one end at least, but GCC cannot tell, and warns of a null end without the test.
    const auto shown = [&] { return listening ? listening->PicturesShown() : sending ? sending->PicturesShown() : 0; };
    for (uint32_t ulSecond = 1; ulSecond <= options.ulSeconds && window.Run(1000); ++ulSecond) {
        std::printf("%3u s  shown=%u\n", ulSecond, shown());
        if (sending && ulSecond % kIdrPeriodSeconds == 0)
            sending->SendIdr();
    }
    window.SaveScreenshot(options.screenshot);
    if (sending)
        sending->Stop();
    if (listening)
        listening->Stop();
    window.Run(kLastPicturesMs);
    return shown();
}

} // namespace

bool RunRoom(GVeneer& veneer, const Options& options)
{
    // The camera engine lends its renderer and its picture sources.
    VideoEngine* pVideo = nullptr;
    CHECK(veneer.CreateVideoEngine(nullptr, &pVideo));
    const uint32_t ulShown = Run(veneer, *pVideo, options);
    veneer.DestroyVideoEngine(pVideo);
    std::printf("shown=%u", ulShown);
    return ulShown > 0;
}
