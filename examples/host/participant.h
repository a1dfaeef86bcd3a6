#pragma once

#include "demo.h"
#include "network.h"

#include <map>
#include <string>

// One end of a call: an engine, its camera and sender, and a receiver for each participant that it watches.
// This is the part that a real host has too.
class CParticipant final : private vantu::VideoEngineSink
{
public:
    CParticipant(vantu::GVeneer& veneer, CNetwork& network, uint32_t ulSSRC);
    // Close the network first.
    ~CParticipant();

    uint32_t CountCameras() const;
    void OpenCamera(uint32_t ulIndex, vantu::VideoSize wanted);

    // Before either has started. A participant has one watcher; a conference server would fan its packets out.
    void Watch(CParticipant& speaker);
    // As a viewer who loses nothing, by whom the speaker's meter judges what its watcher is shown. Not for a host.
    void Check(CParticipant& speaker);
    // A participant's picture, its own for the preview, in a renderer or in a tile of a wall.
    void Show(const CParticipant& speaker, vantu::IVideoInput* hRenderer);
    // Disconnects every picture from its renderer: before the renderers, or the wall of their tiles, are destroyed.
    void Hide();
    // Ends every stream that this participant receives, so that no picture of a speaker reaches it any more: each one
    // asks the speaker's channel how many it has sent, and the reference's writes to the speaker's meter. Before any of
    // the speakers is destroyed.
    void StopReceiving();

    void Start();
    void Stop();
    // Senders need to hear of the network again and again.
    void ReportNetwork();

    vantu::VideoEngine& Engine() const { return *m_pEngine; }
    // Of the stream that this participant sends.
    Measurements Measure() const;
    // Once the sender has stopped: lets the reference play what it holds, then judges what is left.
    void Conclude();

private:
    struct Watched
    {
        CParticipant* pSpeaker;
        vantu::VideoRecvHandle hChannel = nullptr;
        vantu::IVideoInput* hRenderer = nullptr;
    };

    vantu::VideoFormat ChooseFormat(vantu::IVideoCapDevice* hDevice, vantu::VideoSize wanted) const;
    void Receive(CParticipant& speaker);
    void CreateSender(vantu::VideoSize size);

    using KvResult = vantu::KvResult;
    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) override;
    KvResult SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t) override;
    KvResult OnRecvAskForRecoverSequence(uint32_t ulSSRC, const uint8_t* pInfo, uint32_t ulInfoLen) override;
    KvResult OnSendEncryptEstimate(uint32_t, uint8_t* puMethod, const uint8_t*, uint32_t ulLen,
                                   uint32_t* pulEstimatedLen) override;
    KvResult OnSendEncrypt(uint32_t, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                           uint32_t* pulOutLen) override;
    KvResult OnRecvDecryptEstimate(uint32_t, uint8_t, const uint8_t*, uint32_t ulLen,
                                   uint32_t* pulEstimatedLen) override;
    KvResult OnRecvDecrypt(uint32_t, uint8_t, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                           uint32_t* pulOutLen) override;
    KvResult OnCaptureVideoData(vantu::VideoCaptureHandle, const uint8_t* pData, uint32_t,
                                const vantu::VideoFormat* pFormat, const vantu::VideoRegion* pRegion) override;
    KvResult OnRecvVideoData(uint32_t ulSSRC, const uint8_t* pData, uint32_t, const vantu::VideoFormat* pFormat,
                             const vantu::VideoRegion* pRegion, uint32_t) override;

    vantu::GVeneer& m_veneer;
    CNetwork& m_network;
    const uint32_t m_ulSSRC;
    vantu::VideoEngine* const m_pEngine;
    vantu::VideoCapture& m_capture = *m_pEngine->GetVideoCapture();
    vantu::VideoSendChannel& m_send = *m_pEngine->GetVideoSendChannel();
    vantu::VideoRecvChannel& m_recv = *m_pEngine->GetVideoRecvChannel();

    vantu::VideoCaptureHandle m_hCapture = nullptr;
    vantu::VideoSendHandle m_hSender = nullptr;
    vantu::IVideoInput* m_hPreview = nullptr;
    std::map<uint32_t, Watched> m_watched; // By SSRC.
    CParticipant* m_pWatcher = nullptr;
    CParticipant* m_pReference = nullptr;
    CMeter m_meter{"stream " + std::to_string(m_ulSSRC)};
};
