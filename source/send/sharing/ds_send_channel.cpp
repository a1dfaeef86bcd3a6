/*
 * Turns desktop frames into encoded layers and sends them as packets. ProcessOneFrame is entered
 * with the channel lock held; it lets PrepareEncoder bring the encode controller and the encoder
 * in line with the frame's size and rate, then passes the encoded picture to SendFrame. SendLayer
 * packs and sends a layer, and FinishFrame feeds the measured traffic and the layers' QP back to
 * the controller for later frames. Key frame, recovery and bandwidth requests are posted as
 * commands, so that they touch the same encoder and controller only under that lock.
 */
#include "send/sharing/ds_send_channel.h"

namespace vantu {
namespace {

constexpr SenderKind kKind{.szClass = "CDSSendChannel",
                           .szSession = "pSessionObj",
                           .dialect = kSharingVideoDialect,
                           .family = CRtpInfoLog::Family::kDesktop,
                           .ulReportPeriodMs = 1000};

constexpr int kLossDivisor = 3;
constexpr int kMaxCountedLoss = 200;

} // namespace

KvResult CDSSendChannel::CreateInstance(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                        IDSSessionObj* pSessionObj, IDSSendChannel** ppOut)
{
    return CreateComponent<CDSSendChannel>(ppOut, ulSSRC, ulMode, pObserver, pSessionObj);
}

bool CDSSendChannel::Init(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                          IDSSessionObj* pSessionObj)
{
    return InitChannel(kKind, ulSSRC, ulMode, pObserver, pSessionObj);
}

KvResult CDSSendChannel::ForceIDRFrame()
{
    // The result is that of posting alone; what the encoder makes of the request does not come
    // back to the caller.
    return Post([this]() VANTU_REQUIRES(m_csChannel) { m_encoder.ForceIDRFrame(); });
}

KvResult CDSSendChannel::RecoverSequenceEx(uint8_t uSpatialId, uint16_t usFailLayerId, uint16_t usLastSuccessLayerId,
                                           bool bLastSuccessValid)
{
    const VideoRecoveryRequest request{uSpatialId, usFailLayerId, usLastSuccessLayerId, bLastSuccessValid};
    return Post([=, this]() VANTU_REQUIRES(m_csChannel) { m_encoder.RecoverSequence(request); });
}

KvResult CDSSendChannel::UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss)
{
    // A third of the reported loss counts, rounded down and capped: 100 becomes 33, while 900
    // gives 300 and is cut to 200. The cap also keeps the cast back to 16 bits lossless.
    const auto usCountedLoss = static_cast<uint16_t>(std::min(usLoss / kLossDivisor, kMaxCountedLoss));
    // The time is taken when the report arrives, not when the command runs, so a wait in between
    // does not shift it.
    return Post([=, this, ulNow = NowMs()]() VANTU_REQUIRES(m_csChannel) {
        m_encodecontroller.UpdateNetworkBandwidth(ulBandwidth, usCountedLoss);
        ApplyUplinkReport(ulNow, ulBandwidth, usCountedLoss);
    });
}

KvResult CDSSendChannel::ProcessOneFrame(const ASFrame& frame, SendFrameContext context)
{
    const float fFps = RateOr(m_frameRate.Update(context.ulNow), kAssumedScreenVideoFps);
    const EncodeConfig* pConfig = PrepareEncoder(SizeOf(frame.rgnValid), fFps);
    if (!pConfig)
        return SkipUnconfiguredFrame();
    return SendFrame(context, m_encoder.EncodeFrame(frame), *pConfig);
}

const EncodeConfig* CDSSendChannel::PrepareEncoder(Resolution size, float fFps)
{
    // The rate is updated in a statement of its own: inside the condition below, a changed size
    // would short-circuit the call and the new rate would go unnoticed.
    const bool bRateChanged = m_inputFormat.UpdateRate(FrameSite(), fFps);
    if (m_inputFormat.UpdateSize(FrameSite(), size) || bRateChanged)
        m_encodecontroller.UpdateRawVideoFormat(size, fFps);

    // Only the presence of new parameters matters here; the values are read from the current
    // config. New parameters are set as a whole, while a mere change of rate takes the lighter
    // SetEncodeFps. Without any config the result is null and the caller skips the frame.
    const bool bNew = m_encodecontroller.GetNewEncodeParam() != nullptr;
    const EncodeConfig* pConfig = m_encodecontroller.GetCurrentEncodeConfig();
    if (bNew)
        m_encoder.SetEncodeParam(*pConfig);
    else if (pConfig && bRateChanged)
        m_encoder.SetEncodeFps(*pConfig);
    return pConfig;
}

KvResult CDSSendChannel::SendLayer(const SendFrameContext& frame, const EncodedLayer& layer, const EncodeConfig& config)
{
    const PackLayerInfo info{.layer = layer, .iFecLevel = TemporalFecLevel(layer, config)};
    LayerPackets built;
    if (const KvResult result = BuildPackets(frame, info, built); Failed(result))
        return result;

    // The verdict only feeds the overflow count. The packets go out whatever it is, because a
    // dropped layer would break the pictures that build on it.
    if (m_sendswitch.FilterResult(frame.ulNow, built.ulBytes, kPriorityHighest, true) ==
        CVideoSendSwitch::Verdict::kOverThreshold)
        m_window.Counts().ulOverflow += built.ulBytes;
    SendPackets(built, IsTopLayer(layer, config));
    return kOk;
}

void CDSSendChannel::FinishFrame(uint32_t ulNow, std::span<const EncodedLayer> layers)
{
    const std::optional<SendCounts> counts = CloseWindow(ulNow);
    // The switch is emptied only when a window has just closed and the controller answers its
    // feedback with true. The QP update below runs for every finished frame.
    if (counts && m_encodecontroller.UpdateSwitchFeedback(counts->AsFeedback(counts->Fitted())))
        m_sendswitch.Empty();
    m_encodecontroller.UpdateFrameQpInfo(layers);
}

void CDSSendChannel::TraceSendStat(const SendCounts& counts) const
{
    TraceObj(kTraceInfo, this,
             "CDSSendChannel, Send Stat: packet_num =%4d, band_width =%5dkbps, toal_rate =%5dkbps, base_rate =%5dkbps, "
             "send_rate =%5dkbps,pass_overflow =%5dkbps,fec =%3d, stat_interval = %d",
             counts.ulPackets, TracedBandwidth(), counts.Kbps(counts.ulTotal), counts.Kbps(counts.ulBase),
             counts.Kbps(counts.ulSent), counts.Kbps(counts.ulOverflow), counts.FecPercent(), counts.ulElapsedMs);
}

} // namespace vantu
