/*
 * Joins the session's control calls and the screen frames on one set of guarded objects. Public
 * methods check and copy their arguments first, then post closures that need m_csChannel.
 * ProcessOneFrame measures the input, refreshes the configuration, encodes and passes the result
 * to SendFrame; SendLayer then builds and sends the packets of one layer. Settings posted to the
 * controller reach the encoder only with the next frame, when PrepareEncoder asks for a new
 * configuration.
 */
#include "send/sharing/as_send_channel.h"

namespace vantu {
namespace {

constexpr SenderKind kKind{.szClass = "CASSendChannel",
                           .szSession = "pSessionObj",
                           .dialect = kSharingDataDialect,
                           .family = CRtpInfoLog::Family::kSharing,
                           .ulReportPeriodMs = 10000};

constexpr uint32_t kStartBandwidth = 262144;
constexpr float kAssumedFps = 5.0f;
constexpr int8_t kFecLevel = 1;

} // namespace

KvResult CASSendChannel::CreateInstance(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                        IASSessionObj* pSessionObj, IASSendChannel** ppOut)
{
    return CreateComponent<CASSendChannel>(ppOut, ulSSRC, ulMode, pObserver, pSessionObj);
}

CASSendChannel::CASSendChannel() : CSharingSendChannel(kSharingDataCursor)
{
    // Gives the switch a rate to work with before any bandwidth report has come in.
    m_sendswitch.SetBandwidth(kStartBandwidth);
}

bool CASSendChannel::Init(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                          IASSessionObj* pSessionObj)
{
    return InitChannel(kKind, ulSSRC, ulMode, pObserver, pSessionObj);
}

KvResult CASSendChannel::NewAttendeeKeyPictureRequest(uint8_t uSpatialId, uint16_t usUsedIPicId)
{
    // The arguments are captured by value, as the closure may outlive this call.
    return Post([=, this]()
                    VANTU_REQUIRES(m_csChannel) { m_encoder.NewAttendeeKeyPictureRequest(uSpatialId, usUsedIPicId); });
}

KvResult CASSendChannel::ForceIDRFrame()
{
    return Post([this]() VANTU_REQUIRES(m_csChannel) { m_encoder.ForceIDRFrame(); });
}

KvResult CASSendChannel::RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen)
{
    if (const KvResult result = CheckRecoveryBlock(pInfo, uInfoLen, kSharingRecoveryBlockSize); Failed(result))
        return result;
    // The block is parsed before posting, because the bytes behind pInfo belong to the caller. The
    // dereference relies on the check above having passed.
    return Post([this, request = *ReadSharingRecoveryBlock({pInfo, uInfoLen})]()
                    VANTU_REQUIRES(m_csChannel) { m_encoder.RecoverSequence(request); });
}

KvResult CASSendChannel::UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss)
{
    // The time is taken here, so the report is dated by its arrival and not by when the closure
    // runs.
    return Post([=, this, ulNow = NowMs()]()
                    VANTU_REQUIRES(m_csChannel) { ApplyUplinkReport(ulNow, ulBandwidth, usLoss); });
}

KvResult CASSendChannel::UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType)
{
    return Post([=, this]() VANTU_REQUIRES(m_csChannel) {
        m_encodecontroller.UpdateWorstReceiverPerfInfo(ulProfile, ulPerfType);
    });
}

KvResult CASSendChannel::UpdateSubscriptionInfo(const uint32_t* pulSubNum)
{
    if (!pulSubNum) {
        Site("UpdateSubscriptionInfo").Error("invalid argument. pulSubNum is empty.");
        return kInvalidArgument;
    }
    Subscriptions uiSubNum;
    // One 32-bit word holds all four counts, lowest byte first: 0x02010003 gives 3 receivers at
    // about 1 fps, none at about 5 fps, and 1 and 2 in the full-rate classes.
    for (size_t i = 0; i < uiSubNum.size(); ++i)
        uiSubNum[i] = static_cast<uint8_t>(*pulSubNum >> (8 * i));
    // One closure updates both, so that no frame is encoded with layers from the new counts and
    // priorities from the old.
    return Post([=, this]() VANTU_REQUIRES(m_csChannel) {
        m_encodecontroller.UpdateSubscriptionInfo(uiSubNum);
        m_switchassist.UpdateSubscriptionInfo(uiSubNum);
    });
}

KvResult CASSendChannel::EnablePeriodKeyFrameRequest(bool bEnable)
{
    TraceSetting("EnablePeriodKeyFrameRequest", "bEnable", bEnable);
    return Post([=, this]() VANTU_REQUIRES(m_csChannel) { m_encodecontroller.EnablePeriodKeyFrames(bEnable); });
}

KvResult CASSendChannel::EnableOneAttendeeRecordFlag(bool bEnable)
{
    TraceSetting("EnableOneAttendeeRecordFlag", "bEnable", bEnable);
    return Post([=, this]() VANTU_REQUIRES(m_csChannel) { m_encodecontroller.EnableOneAttendeeRecord(bEnable); });
}

KvResult CASSendChannel::EnableCMRFlag(bool bEnable)
{
    TraceSetting("EnableCMRFlag", "bEnable", bEnable);
    return Post([=, this]() VANTU_REQUIRES(m_csChannel) { m_encodecontroller.EnableCMR(bEnable); });
}

KvResult CASSendChannel::ProcessOneFrame(const ASFrame& frame, SendFrameContext context)
{
    // Null until the first subscription arrives. Such a frame is skipped, but its rate and size
    // have been measured by then.
    const EncodeConfig* pConfig = PrepareEncoder(frame, context.ulNow);
    if (!pConfig)
        return SkipUnconfiguredFrame();
    return SendFrame(context, m_encoder.EncodeFrame(frame), *pConfig);
}

// The input rate is that of the frames in which something changed.
const EncodeConfig* CASSendChannel::PrepareEncoder(const ASFrame& frame, uint32_t ulNow)
{
    if (!frame.changed.empty())
        m_frameRate.Tick(ulNow);
    // A fixed rate stands in while the meter has none to give.
    const float fFps = RateOr(m_frameRate.GetRate(ulNow), kAssumedFps);
    const Resolution size = SizeOf(frame.rgnValid);
    // Kept in a variable, so that a new size cannot short-circuit the rate update. Both are
    // brought up to date on each frame, and a change of both causes one call to the controller.
    const bool bRateChanged = m_inputFormat.UpdateRate(FrameSite(), fFps);
    if (m_inputFormat.UpdateSize(FrameSite(), size) || bRateChanged)
        m_encodecontroller.UpdateRawVideoFormat(size, fFps);

    // The encoder and the switch assist must get the same configuration together, since SendLayer
    // asks the assist for the priorities of layers that the encoder made.
    if (const EncodeConfig* pConfig = m_encodecontroller.GetNewEncodeParam()) {
        m_encoder.SetEncodeParam(*pConfig);
        m_switchassist.SetEncodeParam(*pConfig);
    }
    // Also gives the earlier configuration when nothing is new, even after all receivers have
    // left.
    return m_encodecontroller.GetCurrentEncodeConfig();
}

KvResult CASSendChannel::SendLayer(const SendFrameContext& frame, const EncodedLayer& layer, const EncodeConfig& config)
{
    // Counted before the packets are built, so a top layer counts even if building fails.
    CountIfTopLayer(layer, config);
    if (IsTopLayer(layer, config))
        ShowToObserver(frame, layer, config);

    const PackLayerInfo info{.layer = layer,
                             .priorities = m_switchassist.GetLayerPriority(layer),
                             .iFecLevel = m_ulFecEnable ? kFecLevel : kNoFecLevel};
    LayerPackets built;
    // A failure returns before SendPackets, so the layer's packets are not sent.
    if (const KvResult result = BuildPackets(frame, info, built); Failed(result))
        return result;
    SendPackets(built, IsTopLayer(layer, config));
    return kOk;
}

const EncodeConfig* CASSendChannel::GetCurrentEncodeConfigAndLevel(uint32_t& ulLevel)
{
    // This controller has no ladder of levels, so the level is 0, also when the result is null.
    ulLevel = 0;
    return m_encodecontroller.GetCurrentEncodeConfig();
}

void CASSendChannel::TraceLayer(const SendFrameContext& frame, const EncodedLayer& layer) const
{
    FrameSite().Info("timestamp_90K =%u,datalen =%u,i_flag =%d,bBaseLayer =%d,temporal_id =%d,layer_id =%d,"
                     "last_valid_pic_id =%d.",
                     frame.stamp.ulRtp, static_cast<uint32_t>(layer.data.size()), layer.iFlag, layer.bBase,
                     layer.uTemporalId, layer.usLayerId, layer.usRefLayerId);
}

} // namespace vantu
