/*
 * Takes each frame through one locked pass: choose the camera or the content path, measure the
 * input, tell that path's controller, configure its encoder, encode, send, and return the byte
 * counts to the controller when a window closes. Both paths share the meter, the window and the
 * limit on congestion reports, so SwitchTo resets these when the path changes. Bit rate,
 * capability and the 239 flag go to both controllers at once, whichever path is active, so that a
 * later switch finds them in place.
 */
#include "send/room/video_send_channel2.h"

namespace vantu {
namespace {

constexpr uint32_t kCongestionReportPeriodMs = 500;

// Without fragments every NAL unit must fit a packet. 0 is no limit.
uint32_t LargestNalUnit(const H264Capability& capability)
{
    const uint32_t ulSize = capability.codec_cap.max_nal_unit_size;
    if (capability.packetization == kPacketizationNonInterleaved)
        return ulSize;
    // A plain min would turn an unset size of 0 into "no limit", so 0 becomes the default here. A
    // larger size is cut to the default, and a smaller one is kept.
    return ulSize ? std::min(ulSize, kDefaultNalUnitSize) : kDefaultNalUnitSize;
}

void ApplyCapability(CGenericCapController& controller, const H264Capability& capability)
{
    const H264Capability::CodecCap& cap = capability.codec_cap;
    controller.SetCodecCapability(kCapProfile, cap.profile);
    controller.SetCodecCapability(kCapLevel, cap.level);
    controller.SetMaxBitrate(cap.max_bitrate);
    controller.SetCodecCapability(kCapMaxMBPS, cap.max_mbps);
    controller.SetCodecCapability(kCapMaxFS, cap.max_fs);
    controller.SetCodecCapability(kCapMaxDPB, cap.max_dpb);
    controller.SetCodecCapability(kCapMaxBR, cap.max_br_and_cpb);
    controller.SetCodecCapability(kCapMaxStaticMBPS, cap.max_smbps);
    controller.SetCodecCapability(kCapMaxNalUnitSize, LargestNalUnit(capability));
}

} // namespace

KvResult CVideoSendChannel2::CreateInstance(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulProfile,
                                            IVideoSession2Obj* pSessionObj2, IVideoSendChannel2** ppOut)
{
    return CreateComponent<CVideoSendChannel2>(ppOut, ulSSRC, uPayloadType, ulProfile, pSessionObj2);
}

bool CVideoSendChannel2::InitCoding(uint32_t ulProfile)
{
    // m_encoder is inherited and not set up here. When this fails, neither controller gets its
    // Init.
    if (!InitEncoder(m_encoder_as, m_content.szEncoder, ulProfile))
        return false;
    m_encodecontroller.Init(ulProfile);
    m_encodecontroller_as.Init();
    return true;
}

KvResult CVideoSendChannel2::SetMaxBitrate(uint32_t ulMaxBitrate)
{
    Site("SetMaxBitrate").Info("max_bitrate = %u", ulMaxBitrate);
    const CAutoLock lock(m_csChannel);
    for (Path* pPath : {&m_camera, &m_content}) {
        pPath->controller.SetMaxBitrate(ulMaxBitrate);
        // The switch takes the rate that the controller settles on, not the argument. A result of
        // 0 makes ProcessFrame drop the frames of that path.
        pPath->sendswitch.SetBandwidth(pPath->controller.GetLimitedBitrate());
    }
    return kOk;
}

KvResult CVideoSendChannel2::UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo)
{
    if (!IsValid(pInfo)) {
        Site("UpdatePerfCtrlInfo").Error("invalid argument. pInfo is empty or out of range.");
        return kInvalidArgument;
    }
    const CAutoLock lock(m_csChannel);
    // Only the camera controller takes this; the content path does not react to it.
    m_encodecontroller.UpdatePerfCtrlInfo(*pInfo);
    return kOk;
}

KvResult CVideoSendChannel2::SetCapabilityParameter(const H264Capability* pCapability)
{
    if (!pCapability)
        return kInvalidArgument;
    const TraceSite site = Site("SetCapabilityParameter");
    const auto& [cap, packetization] = *pCapability;
    // Checked before either controller is touched, so a refused capability leaves the old one
    // whole on both paths.
    if (packetization != kPacketizationSingleNal && packetization != kPacketizationNonInterleaved) {
        site.Error("packetization unsupported! packetization = %d", packetization);
        return kFailed;
    }
    site.Info("param.packetization = %u,param.codec_cap.profile = %u,param.codec_cap.level = %u,"
              "param.codec_cap.max_bitrate = %u,param.codec_cap.max_mbps = %u,param.codec_cap.max_smbps = %u,"
              "param.codec_cap.max_fs = %u,param.codec_cap.max_dpb = %u,param.codec_cap.max_br_and_cpb = %u,"
              "param.codec_cap.max_nal_unit_size = %u",
              packetization, cap.profile, cap.level, cap.max_bitrate, cap.max_mbps, cap.max_smbps, cap.max_fs,
              cap.max_dpb, cap.max_br_and_cpb, cap.max_nal_unit_size);

    const CAutoLock lock(m_csChannel);
    for (Path* pPath : {&m_camera, &m_content}) {
        ApplyCapability(pPath->controller, *pCapability);
        pPath->sendswitch.SetBandwidth(pPath->controller.GetLimitedBitrate());
    }
    return kOk;
}

KvResult CVideoSendChannel2::Set239Flag(bool b239)
{
    Site("Set239Flag").Info("b239 = %d", b239);
    const CAutoLock lock(m_csChannel);
    m_encodecontroller.Set239Flag(b239);
    m_encodecontroller_as.Set239Flag(b239);
    return kOk;
}

void CVideoSendChannel2::ProcessFrame(const PendingFrame& frame)
{
    const CAutoLock lock(m_csChannel);
    const bool bContent = frame.extra.ulFlags & kFrameSharingContent;
    // A repeat keeps the id of the picture it repeats. The count comes before the bandwidth check,
    // so a dropped content frame still uses up an id.
    m_ulContentFrameId += bContent && !frame.IsRepeat();

    Path& path = bContent ? m_content : m_camera;
    // Leaves before the IDR request is taken and before the path is switched, so both wait for a
    // frame that can be encoded.
    if (path.sendswitch.GetBandWidth() == 0)
        return Site(path.szOperation).Warning("%s.GetBandWidth() == 0.", path.szSwitch);

    const uint32_t ulNow = NowMs();
    // The exchange stands first so that it runs even when the path changes too: one IDR picture
    // then answers both. The other way round, the request would stay set and cost a second IDR on
    // the next frame.
    if (m_bIdrWanted.exchange(false) || m_pPath != &path)
        path.encoder.ForceIDRFrame();
    // Must come before the frame is processed: FrameSite and the later steps use m_pPath, which is
    // null until the first frame.
    if (m_pPath != &path)
        SwitchTo(path, ulNow);
    bContent ? ProcessOneFrame_AS(frame, ulNow) : ProcessOneFrame(frame, ulNow);
}

void CVideoSendChannel2::ProcessOneFrame(const PendingFrame& frame, uint32_t ulNow)
{
    const CInputMeter::Reading input = m_meter.MeasureCamera(FrameSite(), frame, ulNow);
    if (input.bNewFps || input.bNewSize)
        m_encodecontroller.UpdateRawVideoFormat(input.size, input.fFps);
    if (input.bNewActualFps)
        m_encodecontroller.UpdateActualFps(input.fActualFps);
    if (!PrepareEncoder(input))
        return;

    const NalLayers layers = m_encoder.EncodeFrame(frame.view);
    if (!Send(layers, frame.ulTimestamp, ulNow))
        return;

    // Send has made sure that there is exactly one layer, so front() exists.
    const NalLayerInfo& picture = layers->front();
    m_encodecontroller.UpdateFrameQpInfo(
        {.uSpatialId = picture.uSpatialId, .iFlag = picture.iFlag, .uAverageQp = picture.uAverageQp});
    const std::optional<SwitchFeedback> feedback = CloseWindow(ulNow);
    // After a fall in level the switch starts afresh, so that bytes made at the old, higher rate
    // do not count against the new one.
    if (feedback && m_encodecontroller.UpdateSwitchFeedback(*feedback))
        m_camera.sendswitch.Empty();
}

void CVideoSendChannel2::ProcessOneFrame_AS(const PendingFrame& frame, uint32_t ulNow)
{
    const CInputMeter::Reading input = m_meter.MeasureContent(FrameSite(), frame, ulNow);
    if (input.bNewFps || input.bNewSize)
        m_encodecontroller_as.UpdateRawVideoFormat(input.size, input.fFps);
    if (!PrepareEncoder(input))
        return;

    const FrameView& view = frame.view;
    // The frame below only points to this region, so it must live until EncodeFrame returns. A
    // repeat passes a count of 0 and so reports no change.
    const ASRgn whole{0, 0, input.size.ulWidth, input.size.ulHeight};
    const ASFrame screen{.ulId = m_ulContentFrameId,
                         .data = {view.pData, view.ulLength},
                         .format = {atI420, view.format.ulWidth, view.format.ulHeight},
                         .rgnValid = view.Content(),
                         .changed = {&whole, frame.IsRepeat() ? 0u : 1u},
                         .logicalSize = {},
                         .ulTimestamp = frame.ulTimestamp};
    const auto verdict = Send(m_encoder_as.EncodeFrame(screen), frame.ulTimestamp, ulNow);
    if (!verdict)
        return;

    // The limiter is asked last, so only pictures over the threshold can use up the period. This
    // gives the controller an early sign of congestion, without waiting for the window to close.
    if (verdict == CVideoSendSwitch::Verdict::kOverThreshold &&
        m_congestionReports.Allows(ulNow, kCongestionReportPeriodMs))
        m_encodecontroller_as.UpdateLevelTuneStatus(true, kAllPassed);
    if (const std::optional<SwitchFeedback> feedback = CloseWindow(ulNow))
        m_encodecontroller_as.UpdateSwitchFeedback(*feedback);
}

void CVideoSendChannel2::SwitchTo(Path& path, uint32_t ulNow)
{
    m_pPath = &path;
    path.sendswitch.Empty();
    // Rates and byte counts of the old path would otherwise mix with those of the new one, which
    // has another source and another encoder.
    m_meter = {};
    m_window = {};
    m_congestionReports.Restart(ulNow);
}

bool CVideoSendChannel2::PrepareEncoder(const CInputMeter::Reading& input)
{
    // Asked first, so that the current configuration read next already holds any rebuild. A full
    // configuration includes the rates; when there is none, a change of rate alone takes the
    // SetEncodeFps branch. Without any configuration the frame is given up before encoding.
    const bool bNewConfig = m_pPath->controller.GetNewEncodeParam() != nullptr;
    const EncodeConfig* pConfig = m_pPath->controller.GetCurrentEncodeConfig();
    if (!pConfig)
        FrameSite().Warning("pCurrentEncodeCfg is NULL");
    else if (bNewConfig)
        m_pPath->encoder.SetEncodeParam(*pConfig);
    else if (input.bNewFps || input.bNewActualFps)
        m_pPath->encoder.SetEncodeFps(*pConfig);
    return pConfig != nullptr;
}

std::optional<CVideoSendSwitch::Verdict> CVideoSendChannel2::Send(NalLayers layers, uint32_t ulCaptureMs,
                                                                  uint32_t ulNow)
{
    if (!layers)
        FrameSite().Error("%s.EncodeFrame failed!", m_pPath->szEncoder);
    else if (layers->size() > 1)
        FrameSite().Error("ulLayerNum > 1, ulLayerNum = %d!", static_cast<int>(layers->size()));
    // Covers the two traced cases and also an empty result, which ends here without a trace.
    if (!layers || layers->size() != 1)
        return std::nullopt;

    const uint32_t ulBytes = SendPicture(FrameSite(), layers->front(), ulCaptureMs, ulNow);
    if (ulBytes == 0)
        return std::nullopt;

    // Asked only after the picture has gone out, so the verdict measures and cannot hold back. For
    // pictures of 10000 and 6000 bytes with the second over the threshold, the window has 16000 in
    // total, 16000 sent and 6000 overflow.
    const auto verdict = m_pPath->sendswitch.FilterResult(ulNow, ulBytes, kPriorityHighest, false);
    SendCounts& counts = m_window.Counts();
    counts.ulTotal += ulBytes;
    counts.ulSent += ulBytes;
    counts.ulOverflow += verdict == CVideoSendSwitch::Verdict::kOverThreshold ? ulBytes : 0;
    return verdict;
}

std::optional<SwitchFeedback> CVideoSendChannel2::CloseWindow(uint32_t ulNow)
{
    const std::optional<SendCounts> counts = m_window.Close(ulNow);
    // Built on the fitted amount because ulSent always equals ulTotal on this channel and could
    // show no shortfall.
    return counts ? std::optional(counts->AsFeedback(counts->Fitted())) : std::nullopt;
}

} // namespace vantu
