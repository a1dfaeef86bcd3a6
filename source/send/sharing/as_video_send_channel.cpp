#include "send/sharing/as_video_send_channel.h"

namespace vantu {
namespace {

constexpr SenderKind kKind{.szClass = "CASVideoSendChannel",
                           .szSession = "pSessionObj",
                           .dialect = kSharingVideoDialect,
                           .family = CRtpInfoLog::Family::kSharing,
                           .ulReportPeriodMs = 1000};

// Light loss counts as none, and heavy loss buys only the cheapest FEC.
constexpr uint16_t kHeavyLoss = 100;
constexpr uint16_t kHeavyLossCountsAs = 10;

} // namespace

KvResult CASVideoSendChannel::CreateInstance(uint32_t ulSSRC, uint32_t ulMode,
                                             IASSendChannelObserver_RealTime* pObserver, IASSessionObj* pSessionObj,
                                             IASVideoSendChannel** ppOut)
{
    return CreateComponent<CASVideoSendChannel>(ppOut, ulSSRC, ulMode, pObserver, pSessionObj);
}

bool CASVideoSendChannel::Init(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                               IASSessionObj* pSessionObj)
{
    m_encodecontroller.Init(ulMode);
    return InitChannel(kKind, ulSSRC, ulMode, pObserver, pSessionObj);
}

KvResult CASVideoSendChannel::RecoverSequenceEx(uint8_t uSpatialId, uint16_t usFailLayerId,
                                                uint16_t usLastSuccessLayerId, bool bLastSuccessValid)
{
    const VideoRecoveryRequest request{uSpatialId, usFailLayerId, usLastSuccessLayerId, bLastSuccessValid};
    return Post([=, this]() VANTU_REQUIRES(m_csChannel) { m_encoder.RecoverSequence(request); });
}

KvResult CASVideoSendChannel::RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen)
{
    const KvResult result = CheckRecoveryBlock(pInfo, uInfoLen, kSharingRecoveryBlockSize);
    return Failed(result) ? result : ForceIDRFrame();
}

KvResult CASVideoSendChannel::UpdateUplinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss)
{
    const uint16_t usCountedLoss = usLoss > kHeavyLoss ? kHeavyLossCountsAs : 0;
    return Post([=, this, ulNow = NowMs()]()
                    VANTU_REQUIRES(m_csChannel) { ApplyUplinkBandwidth(ulNow, ulBandwidth, usCountedLoss); });
}

KvResult CASVideoSendChannel::UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo)
{
    if (!IsValid(pInfo)) {
        Site("UpdatePerfCtrlInfo").Error("invalid argument. pInfo is empty or out of range.");
        return kInvalidArgument;
    }
    return Tell(&CEncodeController::UpdatePerfCtrlInfo, *pInfo);
}

KvResult CASVideoSendChannel::SetEncodeParamList(const EncodeParam* pParams, uint32_t ulNum,
                                                 const EncodeControllerInfo* pInfo)
{
    if (!pParams || !pInfo || !CLevelLadder::IsValid({pParams, ulNum})) {
        Site("SetEncodeParamList").Error("invalid argument. pParams or pInfo is empty, or the levels are unusable.");
        return kInvalidArgument;
    }
    return Post([this, levels = std::vector(pParams, pParams + ulNum), info = *pInfo]() VANTU_REQUIRES(m_csChannel) {
        ApplyEncodeParamList(levels, info);
        m_switchassist.SetSourceSize(TopSize(levels.back()));
    });
}

KvResult CASVideoSendChannel::UpdateMaxSpatialNetworkBandwidth(uint32_t ulBandwidth)
{
    TraceSetting("UpdateMaxSpatialNetworkBandwidth", "uiBandWidth", ulBandwidth);
    return Tell(&CEncodeController::UpdateMaxSpatialNetworkBandwidth, ulBandwidth);
}

KvResult CASVideoSendChannel::ProcessOneFrame(const ASFrame& frame, SendFrameContext context)
{
    const float fFps = RateOr(m_frameRate.Update(context.ulNow), kAssumedScreenVideoFps);
    const EncodeConfig* pConfig = PrepareEncoder(SizeOf(frame.rgnValid), fFps);
    if (!pConfig)
        return SkipUnconfiguredFrame();
    return SendFrame(context, m_encoder.EncodeFrame(frame), *pConfig);
}

} // namespace vantu
