// A share from one engine to another: a window of scrolling text on the left, its view on the right.
#include "cipher.h"
#include "demo.h"
#include "network.h"
#include "text_page.h"

#include <functional>
#include <utility>

using namespace vantu;

namespace {

// The sender, the viewer's receiver and the reference's receiver are all created with this one
// SSRC, so that the three speak of the same stream.
constexpr uint32_t kSSRC = 1;
constexpr uint32_t kSharerId = 1;
constexpr uint32_t kViewerId = 2;

// The caller owns the engine and must hand it back to DestroyASEngine. Both classes below call
// this from member initialisers, so pSink points at an object that is still being built.
ASEngine* CreateEngine(GVeneer& veneer, ASEngineSink* pSink)
{
    ASEngine* pEngine = nullptr;
    CHECK(veneer.CreateASEngine(pSink, &pEngine));
    return pEngine;
}

// Its pictures are shown, and a real host would draw them itself.
ASRecvHandle OpenDataReceiver(ASRecvChannel& recv)
{
    // EnableASDataCB is what makes the engine pass decoded pictures to the sink's OnASRecvASData;
    // without it the meter would get nothing to judge.
    ASRecvHandle hChannel = nullptr;
    CHECK(recv.CreateRecvChannel(kSSRC, 0, false, &hChannel));
    CHECK(recv.EnableASDataCB(hChannel, true));
    return hChannel;
}

// The counterpart for a share as video, whose pictures come out through OnASVideoRecvASData. The
// handle is returned only after all three calls have succeeded, since CHECK gives up otherwise.
ASVideoRecvHandle OpenVideoReceiver(ASVideoRecvChannel& recv)
{
    ASVideoRecvHandle hChannel = nullptr;
    CHECK(recv.CreateRecvChannel(kSSRC, 0, &hChannel));
    CHECK(recv.EnableASDataCB(hChannel, true));
    // A real host gives the time of the audio that it is playing. Without any, the first pictures wait two seconds.
    CHECK(recv.UpdateRefNTPTimestamp(hChannel, NtpNow()));
    return hChannel;
}

// A viewer who loses nothing and has no view: what it is shown is what the sharer's stream decodes to, and the meter
// judges the view's pictures by it. It decrypts and asks for repairs through the view's sink; its reports go nowhere.
class CReference final : private ASEngineSink
{
public:
    using SentCount = CMeter::SentCount;

    // Opens one receiver and leaves the other handle null. That choice is final: the Receive
    // methods look at which handle is set and not at bAsVideo again.
    CReference(GVeneer& veneer, bool bAsVideo, CMeter& meter, SentCount sent, ASEngineSink& viewer)
        : m_veneer(veneer), m_meter(meter), m_sent(std::move(sent)), m_viewer(viewer)
    {
        if (bAsVideo)
            m_hVideoReceiver = OpenVideoReceiver(m_recvVideo);
        else
            m_hDataReceiver = OpenDataReceiver(m_recvData);
    }

    // The receivers belong to the engine's channels, so they go before it. One of the two handles
    // is null here. The network's thread must have stopped calling in by now, which ~CShare sees
    // to by closing the network in its body, before its members are destroyed.
    ~CReference()
    {
        m_recvData.DestroyRecvChannel(m_hDataReceiver);
        m_recvVideo.DestroyRecvChannel(m_hVideoReceiver);
        m_veneer.DestroyASEngine(m_pEngine);
    }

    // For the network's thread.
    void ReceiveRtp(const uint8_t* pPacket, uint32_t ulSize)
    {
        // A video handle that is not null means a share as video. The time passed along is that of
        // arrival, in milliseconds, from the same clock that CShare uses for the viewer's packets.
        if (m_hVideoReceiver)
            m_recvVideo.ReceiveRTPPacket(m_hVideoReceiver, pPacket, ulSize, timeGetTime());
        else
            m_recvData.ReceiveRTPPacket(m_hDataReceiver, pPacket, ulSize, timeGetTime());
    }
    // RTCP is given to the engine as a whole and not to a channel, so the kind of share makes no
    // difference.
    void ReceiveRtcp(const uint8_t* pPacket, uint32_t ulSize) { m_pEngine->ReceiveRTCPPacket(pPacket, ulSize); }
    void ReceiveExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulSize)
    {
        if (m_hVideoReceiver)
            m_recvVideo.ReceiveExtensionData(m_hVideoReceiver, ulType, pData, ulSize, 0);
        else
            m_recvData.ReceiveExtensionData(m_hDataReceiver, ulType, pData, ulSize, 0);
    }

private:
    // This and the next three overrides pass the engine's question on to CShare. They call through
    // an ASEngineSink reference, which is why they compile although CShare overrides these methods
    // privately.
    KvResult OnASRecvDecryptEstimate(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                     uint32_t* pulEstimatedLen) override
    {
        return m_viewer.OnASRecvDecryptEstimate(ulSSRC, uMethod, pData, ulLen, pulEstimatedLen);
    }
    KvResult OnASRecvDecrypt(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                             uint32_t* pulOutLen) override
    {
        return m_viewer.OnASRecvDecrypt(ulSSRC, uMethod, pData, ulLen, pOut, pulOutLen);
    }
    // The request takes the same way to the sharer's channel as one from the viewer. Both decode
    // the one stream that the sharer sends, so whatever the sharer sends in answer reaches the
    // viewer's side too.
    KvResult OnASRecvAskForRecoverSequence(uint32_t ulSSRC, const uint8_t* pInfo, uint32_t ulInfoLen) override
    {
        return m_viewer.OnASRecvAskForRecoverSequence(ulSSRC, pInfo, ulInfoLen);
    }
    KvResult OnASVideoRecvAskForRecoverSequence(uint32_t ulSSRC, uint8_t uSpatialId, uint16_t usFailed,
                                                uint16_t usLastGood, bool bLastGoodValid) override
    {
        return m_viewer.OnASVideoRecvAskForRecoverSequence(ulSSRC, uSpatialId, usFailed, usLastGood, bLastGoodValid);
    }
    // Receives a decoded picture of a data share and passes the meter its bytes, its width and its
    // valid region. PictureBytes keeps its default layout here, whereas CShare names kBgra for
    // captured pictures.
    KvResult OnASRecvASData(uint32_t, uint32_t, const uint8_t* pData, uint32_t, const ASFormat* pFormat,
                            const ASRgn* prgnValid, const ASRgn*, uint32_t, const ASSize*, uint32_t) override
    {
        m_meter.OnReference({pData, pFormat->ulWidth, *prgnValid}, m_sent);
        return kOk;
    }
    KvResult OnASVideoRecvASData(uint32_t, uint32_t, const uint8_t* pData, uint32_t, const ASFormat* pFormat,
                                 const ASRgn* prgnValid, const ASRgn*, uint32_t, const ASSize*, uint32_t) override
    {
        m_meter.OnReference({pData, pFormat->ulWidth, *prgnValid}, m_sent);
        return kOk;
    }

    GVeneer& m_veneer;
    CMeter& m_meter;
    // Calls CShare::Sent, so it may run only while the sharer's channel exists.
    const SentCount m_sent;
    ASEngineSink& m_viewer;
    // Members are initialised in the order of their declaration: the engine needs m_veneer above
    // it, and the two channels below are fetched from the engine. Moving one of these lines would
    // use a member before it is set.
    ASEngine* const m_pEngine = CreateEngine(m_veneer, this);
    ASRecvChannel& m_recvData = *m_pEngine->GetASRecvChannel();
    ASVideoRecvChannel& m_recvVideo = *m_pEngine->GetASVideoRecvChannel();
    // Both begin as null and the constructor's body sets exactly one. They must stay below the
    // channels only for reading's sake, but their null values are what ReceiveRtp relies on.
    ASRecvHandle m_hDataReceiver = nullptr;
    ASVideoRecvHandle m_hVideoReceiver = nullptr;
};

// Both engines share this sink: SSRC and handles say who is speaking. Of each pair of handles, one is in use.
class CShare final : private ASEngineSink
{
public:
    CShare(GVeneer& veneer, const Options& options);
    ~CShare();

    Measurements Run();

private:
    void CreateDataChannels();
    void CreateVideoChannels();
    void CreateView();
    void Annotate();
    void ReportNetwork();
    Measurements Measure() const;
    uint32_t Sent() const;

    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) override;
    KvResult SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t) override;
    KvResult OnASSendExtensionData(uint32_t, uint32_t ulType, const uint8_t* pData, uint32_t ulLen) override;
    KvResult OnASRecvAskForRecoverSequence(uint32_t, const uint8_t* pInfo, uint32_t ulInfoLen) override;
    KvResult OnASVideoRecvAskForRecoverSequence(uint32_t, uint8_t uSpatialId, uint16_t usFailed, uint16_t usLastGood,
                                                bool bLastGoodValid) override;
    KvResult OnASViewAnnoData(ASViewHandle, uint32_t, const void* pData, uint32_t ulDataLen, uint32_t) override;

    KvResult OnASSendEncryptEstimate(uint32_t, uint8_t* puMethod, const uint8_t*, uint32_t ulLen,
                                     uint32_t* pulEstimatedLen) override
    {
        return cipher::EncryptEstimate(puMethod, ulLen, pulEstimatedLen);
    }
    // The sender's method byte is set by the cipher through puMethod. The decrypting overrides
    // below ignore the method they are given, so both ends depend on cipher using one scheme for
    // everything.
    KvResult OnASSendEncrypt(uint32_t, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                             uint32_t* pulOutLen) override
    {
        return cipher::Encrypt(puMethod, pData, ulLen, pOut, pulOutLen);
    }
    KvResult OnASRecvDecryptEstimate(uint32_t, uint8_t, const uint8_t*, uint32_t ulLen,
                                     uint32_t* pulEstimatedLen) override
    {
        return cipher::DecryptEstimate(ulLen, pulEstimatedLen);
    }
    KvResult OnASRecvDecrypt(uint32_t, uint8_t, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                             uint32_t* pulOutLen) override
    {
        return cipher::Decrypt(pData, ulLen, pOut, pulOutLen);
    }

    // Arrives for each captured picture because the constructor enables the capture's data
    // callback. This is the picture before encoding, from which the meter learns what the viewer
    // ought to see.
    KvResult OnASCaptureASData(ASCaptureHandle, uint32_t, const uint8_t* pData, uint32_t, const ASFormat* pFormat,
                               const ASRgn* prgnValid, const ASRgn*, uint32_t, const ASSize*, uint32_t) override
    {
        m_meter.OnSource({pData, pFormat->ulWidth, *prgnValid, PictureBytes::Layout::kBgra});
        return kOk;
    }
    // Only the viewer's engine gets here: the reference has a sink of its own, and its pictures go
    // to OnReference instead of OnShown.
    KvResult OnASRecvASData(uint32_t, uint32_t, const uint8_t* pData, uint32_t, const ASFormat* pFormat,
                            const ASRgn* prgnValid, const ASRgn*, uint32_t, const ASSize*, uint32_t) override
    {
        return MeasureShown(pData, *pFormat, *prgnValid);
    }
    KvResult OnASVideoRecvASData(uint32_t, uint32_t, const uint8_t* pData, uint32_t, const ASFormat* pFormat,
                                 const ASRgn* prgnValid, const ASRgn*, uint32_t, const ASSize*, uint32_t) override
    {
        return MeasureShown(pData, *pFormat, *prgnValid);
    }
    // The sharer counts a picture under the lock that it sends it under, so a count read from now on holds this one.
    KvResult MeasureShown(const uint8_t* pData, const ASFormat& format, const ASRgn& rgnValid)
    {
        // The count is passed as a function and not as a number, so that the meter decides when to
        // read it.
        m_meter.OnShown({pData, format.ulWidth, rgnValid}, [this] { return Sent(); });
        return kOk;
    }

    // The order of these members matters in both directions. The page draws in m_window.left, so
    // it is built after the window and destroyed before it, while its timer's window still exists.
    // The engines need m_veneer, and the reference needs the meter.
    GVeneer& m_veneer;
    // Held by reference, so the caller's options must outlive the share. RunShare keeps to that by
    // destroying the share before it returns.
    const Options& m_options;
    CWindow m_window{m_options.nWindowTop, L"The shared window", L"Its view, where a viewer has drawn"};
    CTextPage m_page{m_window.left};
    CNetwork m_network{m_options.dLossPercent, m_options.ulBandwidth};
    CMeter m_meter{m_options.bAsVideo ? "share as video" : "share"};

    // The interfaces below come from this engine and are used until ~CShare destroys it. ~CShare
    // must therefore be done with them before it calls DestroyASEngine.
    ASEngine* const m_pSharer = CreateEngine(m_veneer, this);
    ASCapture& m_capture = *m_pSharer->GetASCapture();
    ASSendChannel& m_sendData = *m_pSharer->GetASSendChannel();
    ASVideoSendChannel& m_sendVideo = *m_pSharer->GetASVideoSendChannel();
    ASCaptureHandle m_hCapture = nullptr;
    ASSendHandle m_hDataSender = nullptr;
    ASVideoSendHandle m_hVideoSender = nullptr;

    ASEngine* const m_pViewer = CreateEngine(m_veneer, this);
    ASView& m_view = *m_pViewer->GetASView();
    ASRecvChannel& m_recvData = *m_pViewer->GetASRecvChannel();
    ASVideoRecvChannel& m_recvVideo = *m_pViewer->GetASVideoRecvChannel();
    ASViewHandle m_hView = nullptr;
    ASRecvHandle m_hDataReceiver = nullptr;
    ASVideoRecvHandle m_hVideoReceiver = nullptr;

    // Built last, yet before the constructor's body creates a sender, so the reference is already
    // listening when the first packet leaves. The function it is given reads the sender's handle
    // at the time of the call and not now.
    CReference m_reference{m_veneer, m_options.bAsVideo, m_meter, [this] { return Sent(); }, *this};
};

CShare::CShare(GVeneer& veneer, const Options& options) : m_veneer(veneer), m_options(options)
{
    CHECK(m_capture.CreateCapture(false, &m_hCapture));
    // From here on captured pictures also go to OnASCaptureASData, where the meter takes them.
    CHECK(m_capture.EnableASDataCB(m_hCapture, true));
    // The view comes before the channels, because both kinds of receiver are connected to m_hView
    // as they are created.
    CreateView();
    if (options.bAsVideo)
        CreateVideoChannels();
    else
        CreateDataChannels();
    // Needs the sender's handle, so it can only follow the channels. It gives the sender its first
    // figures before Run starts the capture.
    ReportNetwork();
}

// Stop, disconnect, destroy the handles, then the engines. The handles that are null are refused without harm. The
// viewer goes first: each picture that it shows asks the sharer's channel how many it has sent.
CShare::~CShare()
{
    // The functions handed to the network hold this object and use the handles destroyed below, so
    // the network has to be closed before any of them goes.
    m_network.Close();
    m_recvData.DisconnectASView(m_hDataReceiver, m_hView);
    m_recvVideo.DisconnectASView(m_hVideoReceiver, m_hView);
    m_recvData.DestroyRecvChannel(m_hDataReceiver);
    m_recvVideo.DestroyRecvChannel(m_hVideoReceiver);
    m_view.DestroyView(m_hView);
    m_veneer.DestroyASEngine(m_pViewer);

    // The capture is cut from its sender before either is destroyed. By now the viewer's engine is
    // gone, so it can no longer ask for the number of pictures sent.
    m_capture.DisconnectASSendChannel(m_hCapture, m_hDataSender);
    m_capture.DisconnectASVideoSendChannel(m_hCapture, m_hVideoSender);
    m_capture.DestroyCapture(m_hCapture);
    m_sendData.DestroySendChannel(m_hDataSender);
    m_sendVideo.DestroySendChannel(m_hVideoSender);
    m_veneer.DestroyASEngine(m_pSharer);
}

void CShare::CreateView()
{
    CHECK(m_view.CreateView(m_window.right.hWnd, &m_hView));
    // A view is a child window, in which Debian 12's Wine shows no Direct3D.
    if (m_options.renderer.empty() && GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        CHECK(m_view.SetRenderMethod(m_hView, kRenderMethodGdi));
    // The view covers the whole right pane, 640 by 360, so a point in the pane is the same point
    // in the view.
    CHECK(m_view.UpdateViewPosition(m_hView, 0, 0, CWindow::kPaneSize.width, CWindow::kPaneSize.height));
    CHECK(m_view.SetPresentMode(m_hView, kPresentFit, kPresentFit));
}

// The sender is connected before its receiver exists. Nothing is lost by that, since the capture
// only starts in Run, after the constructor has finished.
void CShare::CreateDataChannels()
{
    constexpr uint32_t kOneViewerAtFullRate = 0x00010000;
    CHECK(m_sendData.CreateSendChannel(kSSRC, 0, &m_hDataSender));
    CHECK(m_sendData.UpdateSubscriptionInfo(m_hDataSender, &kOneViewerAtFullRate));
    Protect(m_sendData, m_hDataSender);
    CHECK(m_capture.ConnectASSendChannel(m_hCapture, m_hDataSender));

    m_hDataReceiver = OpenDataReceiver(m_recvData);
    CHECK(m_recvData.ConnectASView(m_hDataReceiver, m_hView));
}

void CShare::CreateVideoChannels()
{
    CHECK(m_sendVideo.CreateSendChannel(kSSRC, 0, &m_hVideoSender));
    // The ladder is a temporary that hands its settings to the channel and is gone at the end of
    // this statement. It is made for the size of a pane, which is the size of the shared window.
    Ladder(m_veneer, {CWindow::kPaneSize.width, CWindow::kPaneSize.height}, true).GiveTo(m_sendVideo, m_hVideoSender);
    Protect(m_sendVideo, m_hVideoSender);
    CHECK(m_capture.ConnectASVideoSendChannel(m_hCapture, m_hVideoSender));

    m_hVideoReceiver = OpenVideoReceiver(m_recvVideo);
    CHECK(m_recvVideo.ConnectASView(m_hVideoReceiver, m_hView));
}

// The sender is told what the network itself reports, and nothing here estimates the link. Loss is
// given in thousandths, so 2.5 percent would be 25. The call is repeated each second from Run.
void CShare::ReportNetwork()
{
    if (m_options.bAsVideo)
        CHECK(m_sendVideo.UpdateUplinkBandwidth(m_hVideoSender, m_network.Bandwidth(), m_network.LossInThousandths()));
    else
        CHECK(m_sendData.UpdateNetworkBandwidth(m_hDataSender, m_network.Bandwidth(), m_network.LossInThousandths()));
}

// The viewer rings a part of the page, and then the sharer points at it.
void CShare::Annotate()
{
    // The first identifier is the one who annotates and the second is the sharer, so here both are
    // the same. The sizes count the terminating null: 7 for "Sharer".
    CHECK(m_capture.Anno_Start(m_hCapture, kSharerId, kSharerId, "Sharer", sizeof("Sharer"), 0));
    CHECK(m_view.Anno_Start(m_hView, kViewerId, kSharerId, "Viewer", sizeof("Viewer"), 0));
    CHECK(m_view.Anno_SetTool(m_hView, kAnnoToolEllipse));
    // The ellipse spans 400 by 100 pixels of the view. Drag handles messages while it waits, and
    // the stroke's data leaves through OnASViewAnnoData for the sharer's capture. The tool is put
    // away only afterwards, or the drag would draw nothing.
    m_window.Drag(m_window.right, {30, 130}, {430, 230});
    CHECK(m_view.Anno_SetTool(m_hView, kAnnoToolNone));
    m_window.PointAt(m_window.left, {450, 215});
}

Measurements CShare::Run()
{
    // The left pane's own window is shared and not the frame, so the view on the right does not
    // appear inside its own picture.
    const ASShareInfo source{.st = kShareWindow, .window = m_window.left.hWnd};
    CHECK(m_capture.Share(m_hCapture, &source));
    CHECK(m_capture.Start(m_hCapture, kSharerId, static_cast<uint32_t>(kFramesPerSecond), false));

    // Called once a second by RunWithProgress. std::exchange returns the old value, so the first
    // call finds false and annotates, and later ones find true and skip it. The lambda is mutable
    // because it keeps that flag itself.
    auto eachSecond = [this, bAnnotated = false]() mutable {
        if (!std::exchange(bAnnotated, true))
            Annotate();
        ReportNetwork();
        return Measure();
    };
    RunWithProgress(m_window, m_options, eachSecond, &m_network);
    // The order gives a count that no longer moves: stop capturing, let the last pictures arrive,
    // then read how many were sent. The meter waits for the reference to reach that number before
    // it concludes, as the viewer's pictures are judged by the reference's. If the user has closed
    // the window, Run returns at once.
    CHECK(m_capture.Stop(m_hCapture));
    m_window.Run(kLastPicturesMs);
    const uint32_t ulSent = Sent();
    m_meter.WaitForReference(ulSent);
    m_meter.Conclude(ulSent);
    return Measure();
}

// The meter does not supply the number sent, so it is added here from the sender's channel.
Measurements CShare::Measure() const
{
    Measurements measurements = m_meter.Read();
    measurements.ulSent = Sent();
    return measurements;
}

// Asks the sender that is in use, so its handle must still be alive. The meter calls this through
// lambdas from within the receiving callbacks, not only from Run.
uint32_t CShare::Sent() const
{
    return m_options.bAsVideo ? PicturesSent(m_sendVideo, m_hVideoSender) : PicturesSent(m_sendData, m_hDataSender);
}

// Each packet travels twice: reliably to the reference, and through the lossy link to the viewer.
// The result is kOk whatever becomes of the packet, because loss is for the viewer to notice and
// repair.
KvResult CShare::SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen)
{
    m_network.SendReliably(
        {pData, ulLen}, [this](const uint8_t* pPacket, uint32_t ulSize) { m_reference.ReceiveRtp(pPacket, ulSize); });
    m_network.SendLossy(ulSSRC, {pData, ulLen}, [this](const uint8_t* pPacket, uint32_t ulSize) {
        if (m_options.bAsVideo)
            m_recvVideo.ReceiveRTPPacket(m_hVideoReceiver, pPacket, ulSize, timeGetTime());
        else
            m_recvData.ReceiveRTPPacket(m_hDataReceiver, pPacket, ulSize, timeGetTime());
    });
    return kOk;
}

// One delivery serves both engines, so the viewer and the reference are given the same reports in
// the same order.
KvResult CShare::SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t)
{
    m_network.SendReliably({pData, ulLen}, [this](const uint8_t* pPacket, uint32_t ulSize) {
        m_pViewer->ReceiveRTCPPacket(pPacket, ulSize);
        m_reference.ReceiveRtcp(pPacket, ulSize);
    });
    return kOk;
}

// The cursor travels outside RTP, and its shape is sent only once.
KvResult CShare::OnASSendExtensionData(uint32_t, uint32_t ulType, const uint8_t* pData, uint32_t ulLen)
{
    // The network carries only bytes, so the type travels beside them as a copy in the lambda.
    m_network.SendReliably({pData, ulLen}, [this, ulType](const uint8_t* pPacket, uint32_t ulSize) {
        m_reference.ReceiveExtensionData(ulType, pPacket, ulSize);
        if (m_options.bAsVideo)
            m_recvVideo.ReceiveExtensionData(m_hVideoReceiver, ulType, pPacket, ulSize, 0);
        else
            m_recvData.ReceiveExtensionData(m_hDataReceiver, ulType, pPacket, ulSize, 0);
    });
    return kOk;
}

KvResult CShare::OnASRecvAskForRecoverSequence(uint32_t, const uint8_t* pInfo, uint32_t ulInfoLen)
{
    m_network.SendReliably({pInfo, ulInfoLen}, [this](const uint8_t* pRequest, uint32_t ulSize) {
        // RecoverSequence takes the length as one byte, so a request has to fit in 255 bytes. The
        // bytes used are those that the network delivers, not pInfo, which belongs to the
        // callback.
        m_sendData.RecoverSequence(m_hDataSender, pRequest, static_cast<uint8_t>(ulSize));
    });
    return kOk;
}

KvResult CShare::OnASVideoRecvAskForRecoverSequence(uint32_t, uint8_t uSpatialId, uint16_t usFailed,
                                                    uint16_t usLastGood, bool bLastGoodValid)
{
    // The request consists of plain values, so the packet is empty and the lambda carries copies
    // of them. It still goes through the network, and so reaches the sharer as other requests do.
    m_network.SendReliably({}, [=, this](const uint8_t*, uint32_t) {
        m_sendVideo.RecoverSequenceEx(m_hVideoSender, uSpatialId, usFailed, usLastGood, bLastGoodValid);
    });
    return kOk;
}

// Strokes travel against the pictures, from the view to the sharer's capture.
KvResult CShare::OnASViewAnnoData(ASViewHandle, uint32_t, const void* pData, uint32_t ulDataLen, uint32_t)
{
    m_network.SendReliably(
        {static_cast<const uint8_t*>(pData), ulDataLen},
        [this](const uint8_t* pStroke, uint32_t ulSize) { m_capture.Anno_InputAnnoData(m_hCapture, pStroke, ulSize); });
    return kOk;
}

} // namespace

// The share is a temporary: its destructor runs after Run has produced the measurements and before
// this function returns, so no engine or window of it is left for the caller.
Measurements RunShare(GVeneer& veneer, const Options& options)
{
    return CShare(veneer, options).Run();
}
