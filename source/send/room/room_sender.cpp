/*
 * Carries frames from the caller's thread to a worker and sends the encoded pictures as RTP
 * packets. ReceiveVideoFrame checks a frame and posts it to the mailbox; the worker takes it and
 * hands it to the subclass's ProcessFrame, which can send its result through SendPicture. The
 * clock and the IDR filter are shared with the session's calls under m_csSenderInfo, which is held
 * only briefly.
 */
#include "send/room/room_sender.h"

namespace vantu {
namespace {

constexpr uint32_t kIdrPeriodMs = 500;

} // namespace

CRoomSender::~CRoomSender()
{
    m_pool.TraceUse(this, m_szClass);
}

bool CRoomSender::Init(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulProfile, IVideoSession2Obj* pSessionObj2)
{
    if (!pSessionObj2) {
        Site("Init").Error("NULL == pSessionObj2!");
        return false;
    }
    if (!InitEncoder(m_encoder, "m_encoder", ulProfile) || !InitCoding(ulProfile))
        return false;
    m_packer.Init(uPayloadType, ulSSRC);
    m_clock.StartAtRandom();
    m_ulSSRC = ulSSRC;
    m_uPayloadType = uPayloadType;

    // The worker starts only once the encoder, packer, clock and identifiers are set, since it
    // uses them without further checks.
    if (!m_threadWorking.Create<&CRoomSender::Thread_Working>(this)) {
        Site("Init").Error("m_threadWorking.Create failed!");
        return false;
    }
    // The worker reads this pointer only after taking a frame, and none is posted before the
    // channel is handed out. A pointer that is set also tells Stop that there is a registration to
    // undo.
    m_pSessionObj2 = pSessionObj2;
    m_pSessionObj2->RegisterSend(this);
    return true;
}

bool CRoomSender::InitEncoder(CNalEncoder& encoder, const char* szName, uint32_t ulProfile) const
{
    const bool bDone = encoder.Init(ulProfile);
    if (!bDone)
        Site("Init").Error("%s.Init failed!", szName);
    return bDone;
}

// The mailbox stops first, which ends the worker's loop and lets Join return. The session is let
// go last because the worker calls it until then. This must precede the end of the subclass, whose
// ProcessFrame the worker calls.
void CRoomSender::Stop()
{
    m_mailbox.Stop();
    m_threadWorking.Join();
    if (m_pSessionObj2)
        m_pSessionObj2->UnregisterSend();
}

KvResult CRoomSender::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    return CImplements::NonDelegatingQueryInterface(iid == IVideoInput::kIid ? IVideoSendChannel2::kIid : iid, ppOut);
}

KvResult CRoomSender::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra)
{
    const TraceSite site = Site("ReceiveVideoFrame");
    const VideoFrameExtraInfo extra = ExtraOrDefault(pExtra);
    const std::optional<FrameView> view = CheckFrame(site, pFrame, kEncodableFrames);
    if (!view)
        return kInvalidArgument;
    if ((extra.ulFlags & kFrameSharingContent) && view->format.videotype != vtI420) {
        site.Error("unsupported asvideotype %d.", view->format.videotype);
        return kInvalidArgument;
    }
    // The RefPtr keeps the frame for the worker after the caller has returned. kOk therefore means
    // accepted, not encoded or sent.
    m_mailbox.Post(site, {RefPtr(pFrame), *view, ulTimestamp, extra});
    return kOk;
}

KvResult CRoomSender::UpdateNTPTimestamp(uint64_t ullNtpTime)
{
    const CAutoLock lock(m_csSenderInfo);
    m_clock.SetNtpTime(ullNtpTime, NowMs());
    return kOk;
}

KvResult CRoomSender::SendIDRFrame()
{
    TraceObj(kTraceInfo, this, "%s::SendIDRFrame()", m_szClass);
    ForceIDRFrame();
    return kOk;
}

KvResult CRoomSender::DumpToLog(const char* szTag)
{
    szTag = szTag ? szTag : "";
    Site("DumpToLog").Info("[%s],ssrc = %u,pt = %u", szTag, m_ulSSRC, m_uPayloadType);
    m_encoder.DumpToLog(szTag);
    m_packer.DumpToLog(szTag);
    return kOk;
}

bool CRoomSender::GetSenderInfo(RtcpSenderInfo* pInfo)
{
    const CAutoLock lock(m_csSenderInfo);
    const std::optional<RtcpSenderInfo> info = m_clock.SenderInfo(NowMs());
    // Without a report from the clock, *pInfo stays untouched and the result is false.
    if (info)
        *pInfo = *info;
    return info.has_value();
}

void CRoomSender::ForceIDRFrame()
{
    TraceObj(kTraceInfo, this, "%s::ForceIDRFrame()", m_szClass);
    // Held across OnIdrWanted, so requests come one at a time. An override that waited for the
    // worker could deadlock, as the worker needs this lock in StampPicture.
    const CAutoLock lock(m_csSenderInfo);
    if (m_idrFilter.Allows(NowMs(), kIdrPeriodMs))
        OnIdrWanted();
    else
        TraceObj(kTraceInfo, this, "%s::ForceIDRFrame(), filtered.", m_szClass);
}

void CRoomSender::Thread_Working()
{
    while (std::optional<PendingFrame> frame = m_mailbox.Take()) {
        ProcessFrame(*frame);
        // Lets go of the frame before the session is called and before Take can wait for the next
        // one.
        frame.reset();
        m_pSessionObj2->OnRtpReceived();
    }
}

uint32_t CRoomSender::StampPicture(uint32_t ulCaptureMs, uint32_t ulNow)
{
    const CAutoLock lock(m_csSenderInfo);
    return m_clock.StampFrame(ulCaptureMs, ulNow).ulRtp;
}

uint32_t CRoomSender::SendPicture(const TraceSite& site, const NalLayerInfo& picture, uint32_t ulCaptureMs,
                                  uint32_t ulNow)
{
    // The clock is stamped before packing, so a picture that fails to pack has still been stamped.
    const uint32_t ulTimestamp90K = StampPicture(ulCaptureMs, ulNow);
    const PacketList packets = m_packer.Pack(picture.nals, ulTimestamp90K, m_pool);
    if (packets.empty()) {
        site.Error("m_packer.Pack failed!");
        return 0;
    }
    site.Info("timestamp_90K =%u,nalnum =%u.", ulTimestamp90K, static_cast<uint32_t>(picture.nals.size()));

    uint32_t ulBytes = 0;
    for (const BufferPtr& pPacket : packets) {
        (void)m_pSessionObj2->SendRtpPacket(m_ulSSRC, pPacket->Bytes()); // the host decides what a refused packet means
        ulBytes += pPacket->DataLength();
    }
    // Taken only after the loop, so that GetSenderInfo and ForceIDRFrame need not wait while
    // packets go out. Refused packets are counted as well.
    const CAutoLock lock(m_csSenderInfo);
    m_clock.CountSent(static_cast<uint32_t>(packets.size()), ulBytes);
    return ulBytes;
}

} // namespace vantu
