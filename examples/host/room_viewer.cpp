/*
 * Turns the packets of one RTP stream into pictures in a window pane, and sends reports and
 * picture requests back through a handler. The first valid RTP packet names the stream, and OnRtp
 * makes the receive channel from it; a sender report that came earlier is kept until then and
 * replayed. The engine hands each decoded picture to OnRecv2VideoData, which draws it with a
 * renderer borrowed from a second engine, so that engine must outlive the viewer.
 */
#include "room_viewer.h"

#include "vantu/session.h"

#include <cstring>
#include <utility>

using namespace vantu;

namespace {

constexpr uint32_t kViewerSSRC = 0x56494557;

// RFC 3550
constexpr size_t kRtpHeaderSize = 12;
constexpr size_t kSsrcOffset = 8;
// The top bit of that byte is the marker: 0xE0 & 0x7F gives payload type 96.
constexpr uint8_t kPayloadTypeMask = 0x7F;
constexpr uint8_t kRtpVersion = 2;
// A compound RTCP packet that carries a sender report begins with it.
constexpr size_t kSenderReportSize = 28;
constexpr uint8_t kSenderReportType = 200;

// The first words of an empty receiver report and of a picture loss indication (RFC 4585).
constexpr uint32_t kEmptyReportHeader = 0x80C90001;
constexpr uint32_t kPliHeader = 0x81CE0002;

} // namespace

// Any codec name other than "h263" selects H.264, for the receive channel and the reporting
// channel alike.
CRoomViewer::CRoomViewer(GVeneer& veneer, VideoEngine& video, const Options& options, CWindow::Pane& pane,
                         CRtpPort::Handler sendRtcp)
    : m_veneer(veneer), m_video(video), m_pane(pane), m_sendRtcp(std::move(sendRtcp)),
      m_ulType(options.codec == "h263" ? kVideoChannelTypeH263 : kVideoChannelTypeH264)
{
    // Append mode keeps what the file already holds.
    if (!options.dump.empty() && !(m_dump = std::ofstream(options.dump, std::ios::binary | std::ios::app)))
        GiveUp("%s cannot be written", options.dump.c_str());

    VideoRenderer& render = *video.GetVideoRenderer();
    CHECK(render.CreateRenderer(pane.hWnd, &m_hRenderer));
    CHECK(render.SetAspectRatio(m_hRenderer, kAspectFit));
    pane.onPaint = [this, &render](HDC) { render.Update(m_hRenderer); };

    // Receiver reports go out in a send channel's name, although this one is never given a picture.
    CHECK(veneer.CreateVideoEngine2(this, &m_pEngine));
    CHECK(m_pEngine->GetVideoSendChannel2()->CreateSendChannel(kViewerSSRC, 0, m_ulType, 0, &m_hReporter));
}

CRoomViewer::~CRoomViewer()
{
    // The paint handler uses this viewer and its renderer, so it goes first. The renderer goes
    // last, since a picture may be drawn into it as long as the channel exists.
    m_pane.onPaint = nullptr;
    m_pEngine->GetVideoRecvChannel2()->DestroyRecvChannel(m_hChannel);
    m_pEngine->GetVideoSendChannel2()->DestroySendChannel(m_hReporter);
    m_veneer.DestroyVideoEngine2(m_pEngine);
    m_video.GetVideoRenderer()->DestroyRenderer(m_hRenderer);
}

void CRoomViewer::OnRtp(CRtpPort::Packet packet)
{
    VideoRecvChannel2& receive = *m_pEngine->GetVideoRecvChannel2();
    if (!m_hChannel) {
        // Only the packet that creates the channel is checked here. The version is in the top two
        // bits: 0x80 >> 6 is 2.
        if (packet.size() < kRtpHeaderSize || packet[0] >> 6 != kRtpVersion)
            return;
        u_long ulSSRC = 0;
        std::memcpy(&ulSSRC, &packet[kSsrcOffset], sizeof ulSSRC);
        CHECK(receive.CreateRecvChannel(ntohl(ulSSRC), packet[1] & kPayloadTypeMask, false, m_ulType, 0, &m_hChannel));
        CHECK(receive.EnableVideoDataCB(m_hChannel, true));
        // The channel's handle is set by now, so OnRtcp does not store the report again. The
        // exchange empties the member and keeps the bytes alive for the call.
        if (!m_earlyReport.empty())
            OnRtcp(std::exchange(m_earlyReport, {}));
    }
    receive.ReceiveRTPPacket(m_hChannel, packet.data(), static_cast<uint32_t>(packet.size()), timeGetTime());
}

void CRoomViewer::OnRtcp(CRtpPort::Packet packet)
{
    // Each new early report replaces the last one.
    if (!m_hChannel && packet.size() >= kSenderReportSize && packet[1] == kSenderReportType)
        m_earlyReport.assign(packet.begin(), packet.end());
    m_pEngine->ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size()));
}

KvResult CRoomViewer::SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t)
{
    m_sendRtcp({pData, ulLen});
    return kOk;
}

// How to ask is the host's choice.
KvResult CRoomViewer::OnRecv2AskForRecoverSequence(uint32_t ulSSRC)
{
    // The two packets are sent as one compound of 20 bytes. Each header ends in its length in
    // words less one: 1 for the two-word report, 2 for the three-word request.
    const u_long words[] = {htonl(kEmptyReportHeader), htonl(kViewerSSRC), htonl(kPliHeader), htonl(kViewerSSRC),
                            htonl(ulSSRC)};
    m_sendRtcp({reinterpret_cast<const uint8_t*>(words), sizeof words});
    return kOk;
}

// A room receiver connects to no renderer, so each picture gets there as a still image.
KvResult CRoomViewer::OnRecv2VideoData(uint32_t, const uint8_t* pData, uint32_t ulDataLen, const VideoFormat* pFormat,
                                       const VideoRegion* pRegion)
{
    // Flushing after each picture leaves whole pictures in the file if the program ends early.
    if (m_dump.is_open() && !m_dump.write(reinterpret_cast<const char*>(pData), ulDataLen).flush())
        GiveUp("the dump could not be written");

    VideoCapture& sources = *m_video.GetVideoCapture();
    IStillImageSource* hStill = nullptr;
    // The source lives only within this callback, so it does not outlast pData.
    CHECK(sources.CreateStillImageSource(pData, pFormat, pRegion, 0, &hStill));
    CHECK(hStill->ConnectInput(m_hRenderer));
    hStill->OneShot();
    hStill->DisconnectInput();
    ++m_ulShown;
    return sources.DestroyStillImageSource(hStill);
}
