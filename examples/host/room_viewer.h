#pragma once

#include "rtp_port.h"

#include "demo.h"

#include <atomic>
#include <fstream>
#include <vector>

// Receives the first standard RTP stream that it is given, and shows it in a pane.
class CRoomViewer final : private vantu::VideoEngine2Sink
{
public:
    // Reports and requests for IDR pictures go to sendRtcp.
    CRoomViewer(vantu::GVeneer& veneer, vantu::VideoEngine& video, const Options& options, CWindow::Pane& pane,
                CRtpPort::Handler sendRtcp);
    ~CRoomViewer();

    // One thread at a time.
    void OnRtp(CRtpPort::Packet packet);
    void OnRtcp(CRtpPort::Packet packet);

    uint32_t PicturesShown() const { return m_ulShown; }

private:
    vantu::KvResult SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t) override;
    vantu::KvResult OnRecv2AskForRecoverSequence(uint32_t ulSSRC) override;
    vantu::KvResult OnRecv2VideoData(uint32_t, const uint8_t* pData, uint32_t ulDataLen,
                                     const vantu::VideoFormat* pFormat, const vantu::VideoRegion* pRegion) override;

    vantu::GVeneer& m_veneer;
    vantu::VideoEngine& m_video;
    CWindow::Pane& m_pane;
    const CRtpPort::Handler m_sendRtcp;
    const uint32_t m_ulType;
    std::ofstream m_dump;
    std::atomic<uint32_t> m_ulShown = 0;

    vantu::IVideoRenderer* m_hRenderer = nullptr;
    vantu::VideoEngine2* m_pEngine = nullptr;
    vantu::VideoSend2Handle m_hReporter = nullptr;
    vantu::VideoRecv2Handle m_hChannel = nullptr;
    // The far end's last sender report before its first RTP packet, which the channel takes once it is made: a far end
    // may send its first report just before, and its next one only seconds later.
    std::vector<uint8_t> m_earlyReport;
};
