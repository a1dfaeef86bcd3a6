/*
 * Turns an engine's camera pictures into a stream that other participants receive, and measures
 * what arrives. OpenCamera makes the capture and the sender; Watch and Check then link a speaker
 * to a receiver, by a channel in the receiver's map and a pointer in the speaker. Once Start runs
 * the capture, packets leave through the engine's callbacks, cross the shared network and enter
 * the peer's channel, found by SSRC. Decoded pictures come back through OnRecvVideoData and are
 * judged by the speaker's meter, not the receiver's. The links must exist before Start, and
 * Conclude belongs after Stop.
 */
#include "participant.h"

#include "cipher.h"

#include <utility>

using namespace vantu;

namespace {

// Returns the engine so that the constructor can set its const pointer in the initializer list.
// The capture, send and receive references are declared after that pointer and are taken from the
// engine as they are initialized, so the order of these members matters.
VideoEngine* CreateEngine(GVeneer& veneer, VideoEngineSink* pSink)
{
    VideoEngine* pEngine = nullptr;
    CHECK(veneer.CreateVideoEngine(pSink, &pEngine));
    return pEngine;
}

} // namespace

CParticipant::CParticipant(GVeneer& veneer, CNetwork& network, uint32_t ulSSRC)
    : m_veneer(veneer), m_network(network), m_ulSSRC(ulSSRC), m_pEngine(CreateEngine(veneer, this))
{}

// Disconnect, destroy the handles, then the engine. A reference has neither camera nor sender.
CParticipant::~CParticipant()
{
    Hide();
    // OpenCamera makes the capture and the sender together, so the sender's handle stands for
    // both.
    if (m_hSender) {
        m_capture.DisconnectCaptureFromSendChannel(m_hCapture, m_hSender);
        m_capture.DestroyCapture(m_hCapture);
        m_send.DestroySendChannel(m_hSender);
    }
    for (const auto& [ulSSRC, watched] : m_watched) {
        // After StopReceiving the entries are still in the map, but with null channels.
        if (watched.hChannel)
            m_recv.DestroyRecvChannel(watched.hChannel);
    }
    m_veneer.DestroyVideoEngine(m_pEngine);
}

uint32_t CParticipant::CountCameras() const
{
    uint32_t ulCameras = 0;
    CHECK(m_capture.NumberOfCaptureDevices(nullptr, &ulCameras));
    return ulCameras;
}

void CParticipant::OpenCamera(uint32_t ulIndex, VideoSize wanted)
{
    IVideoCapDevice* hDevice = nullptr;
    CHECK(m_capture.CreateDevice(nullptr, ulIndex, &hDevice));
    // The device is needed only to choose a format and make the capture, and is released right
    // after that.
    const VideoFormat format = ChooseFormat(hDevice, wanted);
    CHECK(m_capture.CreateCapture(hDevice, &format, kFramesPerSecond, &m_hCapture));
    CHECK(m_capture.DestroyDevice(hDevice));
    CHECK(m_capture.EnableVideoDataCB(m_hCapture, true));

    // The sender gets the size that the camera will deliver, which may differ from the wanted one.
    CreateSender({format.ulWidth, format.ulHeight});
    CHECK(m_capture.ConnectCaptureToSendChannel(m_hCapture, m_hSender));
}

// The camera's format whose size comes nearest.
VideoFormat CParticipant::ChooseFormat(IVideoCapDevice* hDevice, VideoSize wanted) const
{
    // Widening to 64 bits keeps the differences signed; in uint32_t, 640 - 1280 would wrap to a
    // huge distance. For a wanted 640x360, an offer of 640x480 is 120 away and one of 1280x720 is
    // 640 + 360 = 1000 away.
    const auto distance = [wanted](uint32_t ulWidth, uint32_t ulHeight) {
        return std::abs(int64_t{ulWidth} - wanted.ulWidth) + std::abs(int64_t{ulHeight} - wanted.ulHeight);
    };
    VideoFormat best{};
    VideoCapCapability offer{};
    // The list ends at the first index that is refused. On a tie the earlier offer stays, and a
    // camera without offers gives an all-zero format.
    for (uint32_t i = 0; m_capture.GetDeviceCapabilities(hDevice, i, &offer) == kOk; ++i) {
        if (i == 0 || distance(offer.ulWidth, offer.ulHeight) < distance(best.ulWidth, best.ulHeight))
            best = {offer.vt, offer.ulWidth, offer.ulHeight};
    }
    return best;
}

void CParticipant::CreateSender(VideoSize size)
{
    CHECK(m_send.CreateSendChannel(m_ulSSRC, 0, &m_hSender));
    Ladder(m_veneer, size, false).GiveTo(m_send, m_hSender);
    Protect(m_send, m_hSender);
    // The sender hears of the network once here, before the first picture; later reports are up to
    // the caller.
    ReportNetwork();
}

void CParticipant::Watch(CParticipant& speaker)
{
    // The channel comes first: once the speaker's pointer is set, its packets look up this map
    // entry, and at() throws if there is none.
    Receive(speaker);
    speaker.m_pWatcher = this;
}

void CParticipant::Check(CParticipant& speaker)
{
    Receive(speaker);
    speaker.m_pReference = this;
}

void CParticipant::Receive(CParticipant& speaker)
{
    VideoRecvHandle hChannel = nullptr;
    CHECK(m_recv.CreateRecvChannel(speaker.m_ulSSRC, 0, &hChannel));
    CHECK(m_recv.SetFecConfig(hChannel, 1, kFecPayloadType));
    CHECK(m_recv.EnableVideoDataCB(hChannel, true));
    // There is one entry for each SSRC, so a participant can either watch a speaker or check it,
    // not both.
    m_watched[speaker.m_ulSSRC] = {&speaker, hChannel};
}

void CParticipant::Show(const CParticipant& speaker, IVideoInput* hRenderer)
{
    // The own picture comes straight from the capture, without passing through the network.
    if (&speaker == this) {
        m_hPreview = hRenderer;
        CHECK(m_capture.ConnectCaptureToRenderer(m_hCapture, hRenderer));
    } else {
        Watched& watched = m_watched.at(speaker.m_ulSSRC);
        watched.hRenderer = hRenderer;
        CHECK(m_recv.ConnectToRenderer(watched.hChannel, hRenderer));
    }
}

void CParticipant::Hide()
{
    // Clearing each pointer as it is disconnected makes a second call do nothing, which matters
    // because StopReceiving and the destructor both call this.
    if (m_hPreview)
        CHECK(m_capture.DisconnectCaptureFromRenderer(m_hCapture, std::exchange(m_hPreview, nullptr)));
    for (auto& [ulSSRC, watched] : m_watched) {
        if (watched.hRenderer)
            CHECK(m_recv.DisconnectFromRenderer(watched.hChannel, std::exchange(watched.hRenderer, nullptr)));
    }
}

void CParticipant::StopReceiving()
{
    // Disconnecting a renderer needs the channel's handle, so it comes before the channels go.
    Hide();
    for (auto& [ulSSRC, watched] : m_watched)
        CHECK(m_recv.DestroyRecvChannel(std::exchange(watched.hChannel, nullptr)));
}

void CParticipant::Start()
{
    CHECK(m_capture.StartCapture(m_hCapture));
}

void CParticipant::Stop()
{
    CHECK(m_capture.StopCapture(m_hCapture));
}

void CParticipant::ReportNetwork()
{
    CHECK(m_send.UpdateUplinkBandwidth(m_hSender, m_network.Bandwidth(), m_network.LossInThousandths()));
    // The network's delay is for one way, and a round trip takes it twice.
    CHECK(m_send.UpdateRtt(m_hSender, 2 * CNetwork::kDelayMs));
}

void CParticipant::Conclude()
{
    // One count serves both calls, so the meter concludes on the same number of pictures that it
    // waited for. A sender still running would make it out of date.
    const uint32_t ulSent = PicturesSent(m_send, m_hSender);
    m_meter.WaitForReference(ulSent);
    m_meter.Conclude(ulSent);
}

Measurements CParticipant::Measure() const
{
    Measurements measurements = m_meter.Read();
    measurements.ulSent = PicturesSent(m_send, m_hSender);
    return measurements;
}

// RTP goes to the peer's channel of that SSRC, RTCP to the peer's engine, and a recovery request back to the sender.
// The reference gets the same without loss; nobody watches it, so its own reports go nowhere.

KvResult CParticipant::SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen)
{
    // Makes the function that hands a packet to a peer. It holds the peer by reference and looks
    // up the channel only when it runs, so the peer must live until the network is closed.
    const auto deliverTo = [ulSSRC](CParticipant& peer) {
        return [&peer, ulSSRC](const uint8_t* pPacket, uint32_t ulSize) {
            peer.m_recv.ReceiveRTPPacket(peer.m_watched.at(ulSSRC).hChannel, pPacket, ulSize, timeGetTime());
        };
    };
    if (m_pReference)
        m_network.SendReliably({pData, ulLen}, deliverTo(*m_pReference));
    // Unlike the reference, the watcher is not optional here: Watch must have been called before
    // the first packet.
    m_network.SendLossy(ulSSRC, {pData, ulLen}, deliverTo(*m_pWatcher));
    return kOk;
}

KvResult CParticipant::SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t)
{
    for (CParticipant* pPeer : {m_pWatcher, m_pReference}) {
        if (!pPeer)
            continue;
        // The capture binds the participant itself, not the loop's pointer, which may be gone when
        // the network delivers.
        m_network.SendReliably({pData, ulLen}, [&peer = *pPeer](const uint8_t* pPacket, uint32_t ulSize) {
            peer.m_pEngine->ReceiveRTCPPacket(pPacket, ulSize);
        });
    }
    return kOk;
}

KvResult CParticipant::OnRecvAskForRecoverSequence(uint32_t ulSSRC, const uint8_t* pInfo, uint32_t ulInfoLen)
{
    // Here this participant is the receiver, and the request travels against the stream to the one
    // who sends it. Its length is narrowed to eight bits, so it must not exceed 255 bytes.
    m_network.SendReliably({pInfo, ulInfoLen},
                           [&peer = *m_watched.at(ulSSRC).pSpeaker](const uint8_t* pRequest, uint32_t ulSize) {
                               peer.m_send.RecoverSequence(peer.m_hSender, pRequest, static_cast<uint8_t>(ulSize));
                           });
    return kOk;
}

KvResult CParticipant::OnSendEncryptEstimate(uint32_t, uint8_t* puMethod, const uint8_t*, uint32_t ulLen,
                                             uint32_t* pulEstimatedLen)
{
    return cipher::EncryptEstimate(puMethod, ulLen, pulEstimatedLen);
}

KvResult CParticipant::OnSendEncrypt(uint32_t, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                                     uint32_t* pulOutLen)
{
    return cipher::Encrypt(puMethod, pData, ulLen, pOut, pulOutLen);
}

// Neither decrypt callback passes on the method byte or the SSRC, so one cipher has to fit each
// stream received.
KvResult CParticipant::OnRecvDecryptEstimate(uint32_t, uint8_t, const uint8_t*, uint32_t ulLen,
                                             uint32_t* pulEstimatedLen)
{
    return cipher::DecryptEstimate(ulLen, pulEstimatedLen);
}

KvResult CParticipant::OnRecvDecrypt(uint32_t, uint8_t, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                                     uint32_t* pulOutLen)
{
    return cipher::Decrypt(pData, ulLen, pOut, pulOutLen);
}

KvResult CParticipant::OnCaptureVideoData(VideoCaptureHandle, const uint8_t* pData, uint32_t,
                                          const VideoFormat* pFormat, const VideoRegion* pRegion)
{
    // The camera's pictures enter the same meter that the watcher and the reference later fill
    // from their own callbacks.
    m_meter.OnSource({pData, pFormat->ulWidth, *pRegion});
    return kOk;
}

KvResult CParticipant::OnRecvVideoData(uint32_t ulSSRC, const uint8_t* pData, uint32_t, const VideoFormat* pFormat,
                                       const VideoRegion* pRegion, uint32_t)
{
    // The SSRC leads back to the speaker, whose meter and sender count are used from this
    // receiver's callback. The speaker must therefore outlive the channel.
    CParticipant& speaker = *m_watched.at(ulSSRC).pSpeaker;
    const PictureBytes picture{pData, pFormat->ulWidth, *pRegion};
    // A sender counts a picture under the lock that it sends it under, so a count read from now on holds this one.
    const auto sent = [&speaker] { return PicturesSent(speaker.m_send, speaker.m_hSender); };
    if (speaker.m_pReference == this)
        speaker.m_meter.OnReference(picture, sent);
    else
        speaker.m_meter.OnShown(picture, sent);
    return kOk;
}
