#include "facade/support/sharing_host.h"

#include "vantu/sharing_annotation.h"

namespace vantu::test {
namespace {

ASEngine& CreateEngine(GVeneer& veneer, ASEngineSink* pSink)
{
    ASEngine* pEngine = nullptr;
    EXPECT_OK(veneer.CreateASEngine(pSink, &pEngine));
    return *pEngine;
}

PacketBytes Copy(const void* pData, size_t nLen)
{
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    return {pBytes, pBytes + nLen};
}

} // namespace

CSharingHost::CSharingHost(GVeneer& veneer, uint32_t ulOwnSSRC)
    : CHost(ulOwnSSRC), engine(CreateEngine(veneer, this)), m_veneer(veneer)
{
    AtEnd([this] { EXPECT_OK(m_veneer.DestroyASEngine(&engine)); });
}

void CSharingHost::CreateCapture(const ASShareInfo& source)
{
    ASSERT_OK(capture.CreateCapture(false, &hCapture));
    AtEnd([this] { EXPECT_OK(capture.DestroyCapture(hCapture)); });
    EXPECT_OK(capture.Share(hCapture, &source));
}

ASViewHandle CSharingHost::CreateView(WindowHandle hWndParent)
{
    EXPECT_OK(view.CreateView(hWndParent, &hView));
    AtEnd([this, hNew = hView] { EXPECT_OK(view.DestroyView(hNew)); });
    EXPECT_OK(view.SetRenderMethod(hView, kRenderMethodGdi)); // Under Wine, Direct3D shows nothing in a child window.
    EXPECT_OK(view.UpdateViewPosition(hView, 0, 0, kSize.ulWidth, kSize.ulHeight));
    return hView;
}

template <class Kind>
typename Kind::SendHandle CSharingHost::CreateSender()
{
    auto& send = *(engine.*Kind::kSend)();
    typename Kind::SendHandle hSender = nullptr;
    EXPECT_OK(send.CreateSendChannel(ulSSRC, 0, &hSender));
    AtEnd([&send, hSender] { EXPECT_OK(send.DestroySendChannel(hSender)); });
    if constexpr (std::is_same_v<Kind, AsData>) {
        const uint32_t ulOneAtFullRate = 0x010000;
        EXPECT_OK(send.UpdateSubscriptionInfo(m_hDataSender = hSender, &ulOneAtFullRate));
    } else {
        Ladder(m_veneer, kSize, true).GiveTo(send, m_hVideoSender = hSender);
    }
    EXPECT_OK(send.SetBitstreamEncryption(hSender, kEncryptEveryLayer));
    EXPECT_OK(send.SetBitstreamObserver(hSender, true));
    EXPECT_OK(send.UpdateNTPTimestamp(hSender, kNtpTime));
    ReportBandwidth();
    if (hCapture) {
        EXPECT_OK((capture.*Kind::kConnect)(hCapture, hSender));
        AtEnd([this, hSender] { EXPECT_OK((capture.*Kind::kDisconnect)(hCapture, hSender)); });
    }
    return hSender;
}

Route& CSharingHost::ListenTo(CSharingHost& sharer)
{
    pPeer = &sharer;
    m_ulSharerSSRC = sharer.ulSSRC;
    Route& route = sharer.AddRoute();
    route.onRtcp = [this](Bytes packet) { EXPECT_OK(engine.ReceiveRTCPPacket(packet.data(), packet.size())); };
    return route;
}

template <class Kind>
typename Kind::RecvHandle CSharingHost::Watch(CSharingHost& sharer)
{
    auto* pRecv = (engine.*Kind::kRecv)();
    typename Kind::RecvHandle hChannel = nullptr;
    Route& route = ListenTo(sharer);
    if constexpr (std::is_same_v<Kind, AsData>)
        EXPECT_OK(pRecv->CreateRecvChannel(sharer.ulSSRC, 0, false, &hChannel));
    else
        EXPECT_OK(pRecv->CreateRecvChannel(sharer.ulSSRC, 0, &hChannel));
    AtEnd([=] { EXPECT_OK(pRecv->DestroyRecvChannel(hChannel)); });
    EXPECT_OK(pRecv->UpdateRefNTPTimestamp(hChannel, kNtpTime)); // Or video waits two seconds for audio.
    EXPECT_OK(pRecv->EnableASDataCB(hChannel, true));
    EXPECT_OK(pRecv->SetBitstreamObserver(hChannel, true));
    route.onRtp = [=](Bytes packet) { pRecv->ReceiveRTPPacket(hChannel, packet.data(), packet.size(), SystemNowMs()); };
    route.onExtensionData = [=](Bytes packet) {
        pRecv->ReceiveExtensionData(hChannel, 0, packet.data(), packet.size(), 0);
    };
    return hChannel;
}

template <class Kind>
typename Kind::ParseHandle CSharingHost::Parse(CSharingHost& sharer)
{
    auto* pParse = (engine.*Kind::kParse)();
    typename Kind::ParseHandle hChannel = nullptr;
    Route& route = ListenTo(sharer);
    EXPECT_OK(pParse->CreateParseChannel(sharer.ulSSRC, &hChannel));
    AtEnd([=] { EXPECT_OK(pParse->DestroyParseChannel(hChannel)); });
    EXPECT_OK(pParse->EnableASCursorDataCB(hChannel, true));
    EXPECT_OK(pParse->SetBitstreamObserver(hChannel, true));
    route.onRtp = [=](Bytes packet) { pParse->ReceiveRTPPacket(hChannel, packet.data(), packet.size()); };
    route.onExtensionData = [=](Bytes packet) {
        pParse->ReceiveExtensionData(hChannel, 0, packet.data(), packet.size());
    };
    return hChannel;
}

template ASSendHandle CSharingHost::CreateSender<AsData>();
template ASVideoSendHandle CSharingHost::CreateSender<AsVideo>();
template ASRecvHandle CSharingHost::Watch<AsData>(CSharingHost&);
template ASVideoRecvHandle CSharingHost::Watch<AsVideo>(CSharingHost&);
template ASParseHandle CSharingHost::Parse<AsData>(CSharingHost&);
template ASVideoParseHandle CSharingHost::Parse<AsVideo>(CSharingHost&);

void CSharingHost::ReportBandwidth()
{
    engine.GetASSendChannel()->UpdateNetworkBandwidth(m_hDataSender, ulBandwidth, 0);
    engine.GetASVideoSendChannel()->UpdateUplinkBandwidth(m_hVideoSender, ulBandwidth, 0);
}

uint32_t CSharingHost::Count(const std::string& strOperation) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_counts.find(strOperation);
    return it == m_counts.end() ? 0 : it->second;
}

KvResult CSharingHost::Note(const char* szOperation, bool bRightCookie)
{
    EXPECT_TRUE(bRightCookie) << szOperation;
    const std::lock_guard lock(m_mutex);
    ++m_counts[szOperation];
    return kOk;
}

KvResult CSharingHost::NoteCursor(const char* szOperation, uint32_t ulCookie, const VantuRect& rect)
{
    cursor.Set(rect);
    return Note(szOperation, ulCookie == m_ulSharerSSRC);
}

KvResult CSharingHost::NoteAnnotation(uint32_t ulMsg, uint32_t ulUserid)
{
    if (ulMsg == kAnnoMsgStrokeAdded)
        ulLastAuthor = ulUserid;
    return kOk;
}

KvResult CSharingHost::Request(const char* szOperation, uint32_t ulCookie, Bytes block)
{
    Post([&sharer = *pPeer, copy = Copy(block.data(), block.size())] {
        EXPECT_OK(sharer.engine.GetASSendChannel()->RecoverSequence(sharer.m_hDataSender, copy.data(), copy.size()));
    });
    return Note(szOperation, ulCookie == m_ulSharerSSRC);
}

KvResult CSharingHost::Request(const char* szOperation, uint32_t ulCookie, uint8_t uSpatialId, uint16_t usLayerId,
                               uint16_t usLastId, bool bValid)
{
    Post([=, &sharer = *pPeer] {
        EXPECT_OK(sharer.engine.GetASVideoSendChannel()->RecoverSequenceEx(sharer.m_hVideoSender, uSpatialId, usLayerId,
                                                                           usLastId, bValid));
    });
    return Note(szOperation, ulCookie == m_ulSharerSSRC);
}

KvResult CSharingHost::OnASCaptureAnnoData(ASCaptureHandle hCookie, U32, const void* pData, U32 ulLen, U32)
{
    Post([&viewer = *pPeer, copy = Copy(pData, ulLen)] {
        EXPECT_OK(viewer.view.Anno_InputAnnoData(viewer.hView, copy.data(), copy.size()));
    });
    return Note(__func__, hCookie == hCapture);
}

KvResult CSharingHost::OnASViewAnnoData(ASViewHandle hCookie, U32, const void* pData, U32 ulLen, U32)
{
    Post([&sharer = *pPeer, copy = Copy(pData, ulLen)] {
        EXPECT_OK(sharer.capture.Anno_InputAnnoData(sharer.hCapture, copy.data(), copy.size()));
    });
    return Note(__func__, hCookie == hView);
}

KvResult CSharingHost::OnASViewControlEvent(ASViewHandle hCookie, const void* pData, U32 ulLen, U32)
{
    Post([&sharer = *pPeer, copy = Copy(pData, ulLen)] {
        sharer.capture.PlaybackControlData(sharer.hCapture, copy.data(), copy.size());
    });
    return Note(__func__, hCookie == hView);
}

} // namespace vantu::test
