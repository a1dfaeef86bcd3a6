/*
 * Prepares the encoder for each frame, decides layer by layer what is sent, and reports back to
 * the controller. Commands leave new levels, bandwidth and IDR requests behind, and PrepareEncoder
 * brings controller, recording generator, encoder and priorities into step before encoding.
 * SendLayer then packs a layer and lets the switch pass it or hold it back, and FinishFrame closes
 * the frame, learning of a base layer over the threshold through m_bBaseOverflowed. All of it runs
 * with m_csChannel held.
 */
#include "send/common/level_sender.h"

namespace vantu {
namespace {

constexpr size_t kMaxIdrSizes = 4;
constexpr uint32_t kBaseDropReportPeriodMs = 500;

// A layer matters as much as it does to the receivers that need it most.
uint8_t SwitchPriority(const PriorityElement& priorities)
{
    // The lowest number wins: values {3, 1, 2} with a count of 2 give 1. Without priorities the
    // layer gets 255, which also keeps min() from being called on an empty range.
    return priorities.count ? std::ranges::min(std::span(priorities.values).first(priorities.count)) : UINT8_MAX;
}

} // namespace

void CLevelSender::ApplyEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info)
{
    // The recording generator follows only a list that the controller accepted, so the two work
    // from the same levels. The input format is reset either way.
    if (Controller().SetEncodeParamList(levels, info))
        RecordParamGen().SetEncodeParamList(levels, info);
    m_inputFormat.Reset();
}

void CLevelSender::ApplyUplinkBandwidth(uint32_t ulTime, uint32_t ulBandwidth, uint16_t usLoss)
{
    Controller().UpdateNetworkBandwidth(ulBandwidth, usLoss, Link::kUp);
    ApplyUplinkReport(ulTime, ulBandwidth, usLoss);
    // Read last, so that the loss class is taken after the report has been applied.
    Controller().UpdateFecLevel(m_rsfecpacker.LossClass());
}

void CLevelSender::RequestIdrBySize(Resolution size)
{
    // Requests pile up until a frame finds a configuration. A fifth size is dropped silently, and
    // equal sizes take a place each.
    if (m_idrSizes.size() < kMaxIdrSizes)
        m_idrSizes.push_back(size);
}

const EncodeConfig* CLevelSender::PrepareEncoder(Resolution size, float fFps)
{
    // Kept out of the condition below, where || could skip one of the two updates on a frame that
    // changes both rate and size.
    const bool bRateChanged = m_inputFormat.UpdateRate(FrameSite(), fFps);
    if (m_inputFormat.UpdateSize(FrameSite(), size) || bRateChanged) {
        // False without a subscription, or with no level that fits; the controller traces it, and what it then
        // configures, if anything, comes from GetNewEncodeParam below.
        (void)Controller().UpdateRawVideoFormat(size, fFps);
        RecordParamGen().UpdateRawVideoFormat(size, fFps);
    }

    const bool bNew = Controller().GetNewEncodeParam() != nullptr;
    const EncodeConfig* pConfig = Controller().GetCurrentEncodeLevel();
    // While there is no configuration, IDR requests stay pending for a later frame.
    if (pConfig) {
        ApplyConfig(*pConfig, bNew, bRateChanged);
        ApplyIdrRequests();
    }
    return pConfig;
}

// The encoder gets the recording layer too; the priorities know only the layers that are sent.
void CLevelSender::ApplyConfig(const EncodeConfig& config, bool bNew, bool bRateChanged)
{
    if (bNew || bRateChanged)
        RecordParamGen().SetCurrentEncodeConfig(config);
    const bool bRecordingChanged = RecordParamGen().GetRecordEncodeCofig();
    const EncodeConfig* pRecordConfig = RecordParamGen().GetRecordConfig();
    const EncodeConfig& encoderConfig = pRecordConfig ? *pRecordConfig : config;

    // A full setup covers a rate change too, so the lighter update of the frame rate is left to
    // frames where nothing else changed.
    if (bNew || bRecordingChanged) {
        Encoder().SetEncodeParam(encoderConfig);
        const SpatialLayerSet idrRequests = RecordParamGen().TakeIdrRequests();
        for (uint8_t i = 0; i < encoderConfig.nSpatialLayerNum; ++i) {
            if (idrRequests[i])
                Encoder().ForceIDRFrame(i);
        }
        m_switchassist.SetEncodeParam(config);
    } else if (bRateChanged) {
        Encoder().SetEncodeFps(encoderConfig);
        m_switchassist.SetEncodeFps(config);
    }
}

void CLevelSender::ApplyIdrRequests()
{
    // One IDR on every layer serves any number of such requests, since the flag is cleared as it
    // is read.
    if (std::exchange(m_bIdrOnEveryLayer, false)) {
        Encoder().ForceIDRFrame();
        return;
    }
    for (uint32_t i = 0; i < m_idrSizes.size(); ++i) {
        // Relies on ApplyConfig having run first, so that sizes are matched against the
        // configuration now in force. A size without a match is traced and then forgotten with the
        // rest.
        if (const std::optional<uint8_t> spatialId = m_switchassist.GetMatchedSpatialIdByVideoSize(m_idrSizes[i]))
            Encoder().ForceIDRFrame(*spatialId);
        else
            TraceObj(kTraceError, this, "%s::ProcessOneFrame, no parameter is init for m_switchassist, uiLayer = %d",
                     m_kind.szClass, i);
    }
    m_idrSizes.clear();
}

KvResult CLevelSender::SendLayer(const SendFrameContext& frame, const EncodedLayer& layer, const EncodeConfig& config)
{
    CountIfTopLayer(layer, config);
    if (RecordParamGen().IsRecordLayer(layer.uSpatialId))
        ShowToObserver(frame, layer, config);
    // This layer is encoded for the recording alone: the observer has had it, and it never becomes
    // packets.
    if (RecordParamGen().IsExtraRecordLayer(layer.uSpatialId))
        return kOk;

    const PackLayerInfo info{.layer = layer,
                             .priorities = m_switchassist.GetLayerPriorities(layer),
                             .iFecLevel = ChooseFecLevel(layer, config, frame.ulNow)};
    LayerPackets built;
    if (const KvResult result = BuildPackets(frame, info, built); Failed(result))
        return result;

    const bool bForced = IsForced(layer);
    // The switch judges the size of the built packets, so it can only be asked after BuildPackets.
    if (m_sendswitch.FilterResult(frame.ulNow, built.ulBytes, SwitchPriority(info.priorities), bForced) ==
        CVideoSendSwitch::Verdict::kOverThreshold) {
        // Holding a layer back is no failure: kOk lets the frame go on with its next layer. A base
        // or forced layer is sent all the same and counted as overflow.
        if (!bForced && !layer.bBase) {
            m_statistics.ullBytesHeldBack += built.ulBytes;
            return kOk;
        }
        m_window.Counts().ulOverflow += built.ulBytes;
        m_bBaseOverflowed |= layer.bBase;
    }
    SendPackets(built, IsTopLayer(layer, config));
    return kOk;
}

void CLevelSender::FinishFrame(uint32_t ulNow, std::span<const EncodedLayer> layers)
{
    // The extra recording layer comes last. With layers 0, 1 and 2, where 2 is the extra one, the
    // controller hears of 0 and 1; if it was alone, nothing is left to report.
    if (RecordParamGen().IsExtraRecordLayer(layers.back().uSpatialId))
        layers = layers.first(layers.size() - 1);
    if (layers.empty())
        return;

    // The flag is cleared even when the rate limit refuses, so that overflow is not reported
    // later.
    if (std::exchange(m_bBaseOverflowed, false) && m_baseDropReports.Allows(ulNow, kBaseDropReportPeriodMs))
        Controller().BaseFrameDropped(Link::kUp);
    const std::optional<SendCounts> counts = CloseWindow(ulNow);
    if (counts && Controller().UpdateSwitchFeedback(counts->AsFeedback(PassedBytes(*counts)), Link::kUp))
        m_sendswitch.Empty();
    Controller().UpdateFrameQpInfo(layers);
}

// Also keeps the controller, which may fix a level of its own, informed of what FEC is being sent.
int8_t CLevelSender::ChooseFecLevel(const EncodedLayer& layer, const EncodeConfig& config, uint32_t ulNow)
{
    const int8_t iFecLevel = TemporalFecLevel(layer, config);
    m_rsfecpacker.SetFixedLevel(Controller().GetProtectLevel(layer.uTemporalId));
    Controller().UpdateFecProtectType(IsHighRate(layer, config));
    // A layer without FEC says nothing about the channel while FEC is enabled, so it leaves the
    // controller's flag as it was.
    if (iFecLevel != kNoFecLevel || m_ulFecEnable == 0)
        Controller().UpdateFecFlag(IsFecActive(ulNow));
    return iFecLevel;
}

} // namespace vantu
