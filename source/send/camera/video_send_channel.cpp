/*
 * Takes camera frames and settings from the host's threads and turns them into packets on one
 * worker thread. A frame is checked, then left in the mailbox; the worker takes it, applies the
 * settings queued so far, picks an encoder configuration, encodes and hands the layers to the
 * shared SendFrame. Settings are checked and copied on the caller's thread and run later under
 * m_csChannel, so their kOk means accepted and not yet applied.
 */
#include "send/camera/video_send_channel.h"

namespace vantu {
namespace {

constexpr SenderKind kKind{.szClass = "CVideoSendChannel",
                           .szSession = "pVideoSession",
                           .dialect = kCameraDialect,
                           .family = CRtpInfoLog::Family::kCamera,
                           .ulReportPeriodMs = 5000};

} // namespace

KvResult CVideoSendChannel::CreateInstance(uint32_t ulSSRC, uint32_t ulProfile,
                                           IVideoSendChannelObserver_RealTime* pObserver, ISessionObj* pVideoSession,
                                           IVideoSendChannel** ppOut)
{
    return CreateComponent<CVideoSendChannel>(ppOut, ulSSRC, ulProfile, pObserver, pVideoSession);
}

CVideoSendChannel::~CVideoSendChannel()
{
    // Stop has to come before Join: it makes Take return nothing, which ends the worker's loop.
    // The other way round, Join could wait for a worker that sleeps in Take. Both come before the
    // members that the worker uses are destroyed.
    m_mailbox.Stop();
    m_threadWorking.Join();
    m_pool.TraceUse(this, kKind.szClass);
}

bool CVideoSendChannel::Init(uint32_t ulSSRC, uint32_t ulProfile, IVideoSendChannelObserver_RealTime* pObserver,
                             ISessionObj* pVideoSession)
{
    m_pObserver = pObserver;
    if (!InitSender(kKind, ulSSRC, ulProfile, pVideoSession))
        return false;
    m_encodecontroller.Init(ulProfile);
    m_clock.StartAtRandom();

    // Started last, because the worker may use the encoder, the controller and the clock as soon
    // as a frame arrives.
    if (!m_threadWorking.Create<&CVideoSendChannel::Thread_Working>(this)) {
        Site("Init").Error("m_threadWorking.Create failed!");
        return false;
    }
    return true;
}

KvResult CVideoSendChannel::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    // A query for IVideoInput is looked up as IVideoSendChannel; other ids pass through unchanged.
    return CImplements::NonDelegatingQueryInterface(iid == IVideoInput::kIid ? IVideoSendChannel::kIid : iid, ppOut);
}

KvResult CVideoSendChannel::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp,
                                              const VideoFrameExtraInfo* pExtra)
{
    const TraceSite site = Site("ReceiveVideoFrame");
    const std::optional<FrameView> view = CheckFrame(site, pFrame, kEncodableFrames);
    if (!view)
        return kInvalidArgument;

    CountFrameReceived();
    // The reference travels with the view in one PendingFrame, so the frame lives as long as the
    // view of it is in use. A newer frame may still replace this one before the worker takes it,
    // and the caller has had its kOk by then.
    m_mailbox.Post(site, {RefPtr(pFrame), *view, ulTimestamp, ExtraOrDefault(pExtra)});
    return kOk;
}

KvResult CVideoSendChannel::RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen)
{
    if (const KvResult result = CheckRecoveryBlock(pInfo, uInfoLen, kVideoRecoveryBlockSize); Failed(result))
        return result;
    // The check above has ruled out a null pointer and a wrong length, which the dereference
    // relies on. The block is decoded now, so the command keeps no pointer to the caller's bytes.
    return Post([this, request = *ReadVideoRecoveryBlock({pInfo, uInfoLen})]()
                    VANTU_REQUIRES(m_csChannel) { m_encoder.RecoverSequence(request); });
}

KvResult CVideoSendChannel::UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo)
{
    if (!IsValid(pInfo)) {
        Site("UpdatePerfCtrlInfo").Error("invalid argument. pInfo is empty or out of range.");
        return kInvalidArgument;
    }
    // Both receivers are updated in one command, so no frame is encoded with just one of them
    // changed.
    return Post([this, info = *pInfo]() VANTU_REQUIRES(m_csChannel) {
        m_encodecontroller.UpdatePerfCtrlInfo(info);
        m_recordparamgen.SetPerfProfile(info.ulProfile);
    });
}

KvResult CVideoSendChannel::UpdateUplinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss)
{
    // The time is read when the report comes in, since the worker may not apply it until a much
    // later frame.
    return Post([=, this, ulNow = NowMs()]()
                    VANTU_REQUIRES(m_csChannel) { ApplyUplinkBandwidth(ulNow, ulBandwidth, usLoss); });
}

KvResult CVideoSendChannel::SetEncodeParamList(const EncodeParam* pParams, uint32_t ulNum,
                                               const EncodeControllerInfo* pInfo)
{
    if (!pParams || !pInfo) {
        Site("SetEncodeParamList").Error("invalid argument. pParams or pInfo is empty.");
        return kInvalidArgument;
    }
    // Copies the array and the info, because the caller's memory need not last until the next
    // frame. With ulNum at 0 the list is empty.
    return Post([this, levels = std::vector(pParams, pParams + ulNum), info = *pInfo]()
                    VANTU_REQUIRES(m_csChannel) { ApplyEncodeParamList(levels, info); });
}

KvResult CVideoSendChannel::SetHardWareHighProfile(bool bFlag)
{
    TraceSetting("SetHardWareHighProfile", "bFlag", bFlag);
    return Tell(&CEncodeController::SetHardWareHighProfile, bFlag);
}

KvResult CVideoSendChannel::EnableHardwareAcceleration(bool bEnable)
{
    TraceSetting("EnableHardwareAcceleration", "bEnable", bEnable);
    return Tell(&CEncodeController::EnableHardwareAcceleration, bEnable);
}

KvResult CVideoSendChannel::DumpToLog(const char* szTag)
{
    DumpSender(szTag);
    return kOk;
}

void CVideoSendChannel::Thread_Working()
{
    Site("Thread_Working").Info("begin.");
    // The frame belongs to one turn of the loop, so its reference is released before Take waits
    // for the next one.
    while (const std::optional<PendingFrame> frame = m_mailbox.Take())
        (void)ProcessOneFrame(*frame); // nobody reads a frame's result; its failures are traced
    Site("Thread_Working").Info("end.");
}

KvResult CVideoSendChannel::ProcessOneFrame(const PendingFrame& frame)
{
    // Held for the whole frame, encoding and sending included. Posting a frame or a setting takes
    // other locks and does not wait for this one.
    const CAutoLock lock(m_csChannel);
    const Resolution size = SizeOf(frame.view.Content());
    ++m_statistics.ulFramesProcessed;
    // Runs the queued settings first, so the rest of the method sees them. While the bandwidth is
    // 0 the frame ends here with kOk, though it has been counted as processed.
    if (!StartFrame(size))
        return kOk;

    const SendFrameContext context{NowMs(), frame.ulTimestamp,
                                   tovRotationFromDegrees(static_cast<int32_t>(frame.view.ulRotation))};
    m_encodecontroller.SetFaceBeautificationFlag(frame.extra.ulFlags & kFrameBeautified);
    // A negative measured rate gives way to the rate that the frame states: -1 measured and 30
    // stated give 30, while 12 measured stays 12.
    const EncodeConfig* pConfig = PrepareEncoder(size, RateOr(m_frameRate.Update(context.ulNow), frame.StatedRate()));
    if (!pConfig)
        return SkipUnconfiguredFrame();
    return SendFrame(context, m_encoder.EncodeFrame(frame.view), *pConfig);
}

void CVideoSendChannel::OnEncoderError(const char* szText, uint32_t ulLen)
{
    if (m_pObserver)
        m_pObserver->OnEncodeError(szText, ulLen);
}

// Replaces the shared trace line with one that also shows the packer's loss class as fec_level.
void CVideoSendChannel::TraceSendStat(const SendCounts& counts) const
{
    TraceObj(kTraceInfo, this,
             "CVideoSendChannel, Send Stat: packet_num =%4d, band_width = %5dkbps, toal_rate = %5dkbps, "
             "base_rate = %5dkbps, send_rate = %5dkbps,fec = %3d, fec_level = %d, stat_interval = %d",
             counts.ulPackets, TracedBandwidth(), counts.Kbps(counts.ulTotal), counts.Kbps(counts.ulBase),
             counts.Kbps(counts.ulSent), counts.FecPercent(), m_rsfecpacker.LossClass(), counts.ulElapsedMs);
}

} // namespace vantu
