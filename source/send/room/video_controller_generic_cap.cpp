#include "send/room/video_controller_generic_cap.h"

#include "send/control/param_calculator.h"
#include "send/packet/even_split.h"

namespace vantu {
namespace {

constexpr const char* kClass = "CVideoControllerGenericCap";
constexpr const char* kSection = "[video]";
constexpr uint32_t kRoomAppProfile = 2;
constexpr uint32_t kMaxSideSquaredPerFS = 8; // H.264 allows no side longer than the root of 8 x MaxFS

struct SizeStep
{
    Resolution size;
    float fFps;
};

// The bit rate has no say in the size, so the three lowest steps, which differ only in it, choose alike.
constexpr SizeStep kSizeSteps[] = {{kSizeCif, 15}, {kSizeCif, 15}, {kSizeCif, 15}, {kSize360p, 24}, {kSize720p, 30}};

constexpr EncodeTierConfig Tier(Resolution size, float fFps, float fFactor, float fMinFactor, float fMaxFactor,
                                float fMinFps, float fMaxFps)
{
    return {1, {size.ulWidth}, {size.ulHeight}, {fFps}, {fFactor}, {fMinFactor}, {fMaxFactor}, {fMinFps}, {fMaxFps}};
}

constexpr EncodeTierConfig kTiers720p[] = {
    Tier(kSize720p, 6, 0.3f, 0.2f, 0.4f, 9, 12),
    Tier(kSize720p, 12, 0.4f, 0.65f, 0.6f, 12, 15),
    Tier(kSize720p, 24, 0.6f, 0.75f, 0.8f, 15, 24),
    Tier(kSize720p, 30, 0.8f, 0.75f, 1.35f, 24, 30),
};
constexpr EncodeTierConfig kTiers360p[] = {
    Tier(kSize360p, 6, 0.5f, 0.2f, 0.9f, 6, 12),
    Tier(kSize360p, 12, 0.6f, 0.65f, 1.2f, 12, 15),
    Tier(kSize360p, 24, 0.6f, 0.8f, 1.2f, 21, 24),
    Tier(kSize720p, 30, 0.8f, 1.1f, 1.5f, 21, 30),
};
constexpr EncodeTierConfig kTiersCif[] = {Tier(kSizeCif, 15, 1, 0.2f, 1.5f, 9, 15)};

std::span<const EncodeTierConfig> TiersFor(Resolution size)
{
    if (kSize720p.FitsIn(size))
        return kTiers720p;
    if (kSize360p.FitsIn(size))
        return kTiers360p;
    return kTiersCif;
}

bool Manages(const DecoderLimits& limits, Resolution size, float fFps)
{
    const uint64_t ullColumns = CountPieces(size.ulWidth, kMacroblockSide);
    const uint64_t ullRows = CountPieces(size.ulHeight, kMacroblockSide);
    const uint64_t ullLongest = std::max(ullColumns, ullRows);
    return static_cast<double>(ullColumns * ullRows) * fFps <= limits.MaxMBPS &&
           ullColumns * ullRows <= std::min(limits.MaxFS, limits.MaxDPB) &&
           ullLongest * ullLongest <= uint64_t{limits.MaxFS} * kMaxSideSquaredPerFS;
}

} // namespace

SizeRange CVideoControllerGenericCap::GetMaximumSize(const H264Capability::CodecCap& capability)
{
    const Resolution largest = ChooseVideoSize(LimitsOf(capability), 0);
    const Resolution smallest = largest.LimitedTo(kSize360p);
    Trace(kTraceWarning, "%s::GetMaximumSize, uiMaxWidth = %d, uiMaxHeight = %d, uiMinWidth = %d, uiMinHeight = %d",
          kClass, largest.ulWidth, largest.ulHeight, smallest.ulWidth, smallest.ulHeight);
    return {largest, smallest};
}

// The smallest step serves even a far end that cannot manage it.
Resolution CVideoControllerGenericCap::ChooseVideoSize(const DecoderLimits& limits, float fMaxFPS)
{
    const auto pBeyond = std::ranges::find_if_not(
        kSizeSteps, [&](const SizeStep& step) { return Manages(limits, step.size, LimitRate(step.fFps, fMaxFPS)); });
    const int nIndex = std::max(static_cast<int>(pBeyond - kSizeSteps) - 1, 0);
    const SizeStep& step = kSizeSteps[nIndex];
    Trace(kTraceInfo,
          "%s::ChooseVideoSize, uiMaxMbPS = %d, uiMaxFS = %d, uiMaxDPBMb = %d, uiMaxBR = %d, m_dMaxFPS = %.2f, "
          "uiMaxFps = %.2f, uiIndex = %d, width = %d, height = %d",
          kClass, limits.MaxMBPS, limits.MaxFS, limits.MaxDPB, limits.MaxBR, fMaxFPS, LimitRate(step.fFps, fMaxFPS),
          nIndex, step.size.ulWidth, step.size.ulHeight);
    return step.size;
}

CVideoControllerGenericCap::CVideoControllerGenericCap() : CGenericCapController(kClass, kTraceInfo) {}

void CVideoControllerGenericCap::Init(uint32_t ulProfile)
{
    m_controller.Init(ulProfile);
    BuildLadder(kSize720p);
    m_hardCodeSize.ulWidth = ReadOverride(kSection, "width", "m_uiVideoHardCodeWidth");
    m_hardCodeSize.ulHeight = ReadOverride(kSection, "height", "m_uiVideoHardCodeHeight");
    m_uiVideoHardCodeBitrate = ReadOverride(kSection, "bitrate", "m_uiVideoHardCodeBitrate");
    m_uiVideoHardCodeFps = ReadOverride(kSection, "fps", "m_uiVideoHardCodeFps");
}

// The ladder is told the chosen size and not the frames' own: the encoder scales them, so that a room system never sees
// the picture change size.
void CVideoControllerGenericCap::UpdateRawVideoFormat(Resolution size, float fFramerate)
{
    StoreRawSize(size);
    m_fFramerate = fFramerate;
    m_bChanged = true;

    // Only the rate is new to the ladder, which was built for the chosen size; without a configuration of the
    // controller's there is nothing to follow below.
    if (!m_chosenSize.IsEmpty())
        (void)m_controller.UpdateRawVideoFormat(m_chosenSize, fFramerate);
    if (const EncodeConfig* pLadderConfig = CurrentLadderConfig()) {
        m_config.nInputFrameRate = pLadderConfig->nInputFrameRate;
        m_config.nActualFrameRate = std::min(m_config.nActualFrameRate, m_config.nInputFrameRate);
        Layers(m_config).front().fps = LayerRate(*pLadderConfig);
    }
    m_trace.Info("UpdateRawVideoFormat, uiWidth = %d, uiHeight = %d, fFramerate = %.2f", size.ulWidth, size.ulHeight,
                 fFramerate);
}

void CVideoControllerGenericCap::UpdateActualFps(float fFramerate)
{
    m_fActualFramerate = fFramerate;
    if (const EncodeConfig* pLadderConfig = CurrentLadderConfig())
        m_config.nActualFrameRate = std::min(pLadderConfig->nInputFrameRate, fFramerate);
    m_trace.Info("UpdateActualFps, fFramerate = %.2f", fFramerate);
}

bool CVideoControllerGenericCap::UpdateSwitchFeedback(const SwitchFeedback& feedback)
{
    m_trace.Info("UpdateSwitchFeedback, uiBitrate = %7d(kbps), uiTotalPacketSize = %d, uiPassedPacketSize = %d, "
                 "uiStatisticTime = %7d(ms)",
                 feedback.Kbps(), feedback.ulTotal, feedback.ulPassed, feedback.ulStatisticMs);
    m_controller.UpdateSwitchFeedback(feedback, Link::kUp);
    m_bChanged |= m_controller.IsUpdateDue();
    return m_controller.IsUpdateDue() && m_controller.GetLevelStatus() == CEncodeController::kStatusDown;
}

void CVideoControllerGenericCap::UpdateFrameQpInfo(const EncodedLayer& picture)
{
    m_controller.UpdateFrameQpInfo({&picture, 1});
    m_bChanged |= m_controller.IsUpdateDue();
}

void CVideoControllerGenericCap::UpdatePerfCtrlInfo(const PerfCtrlInfo& info)
{
    m_controller.UpdatePerfCtrlInfo(info);
    m_bChanged |= m_controller.IsUpdateDue();
}

bool CVideoControllerGenericCap::BuildConfig()
{
    // A new profile, level or NAL size must reach the encoder although the ladder has not moved.
    const EncodeConfig* pLadderConfig = m_controller.GetNewEncodeParam();
    if (!pLadderConfig && m_bCapabilityChanged)
        pLadderConfig = m_controller.GetCurrentEncodeLevel();
    if (!pLadderConfig)
        return false;

    const LayerEncodeConfig& step = Layers(*pLadderConfig).front();
    StartConfig(kTovConnectRoomCamera, m_fFramerate, m_fActualFramerate);
    const LayerEncodeConfig& layer = AddLayer(SizeOf(step), LayerRate(*pLadderConfig),
                                              m_uiVideoHardCodeBitrate ? m_uiVideoHardCodeBitrate : step.bitrate);
    m_trace.Info("GetNewEncodeParam, iSpatialId = %d, width = %d, height = %d, fps = %f, temporal_num = %d, "
                 "bitrate = %d, layer_qos_level = %d, complx_level = %d, nSliceBits = %d",
                 0, layer.width, layer.height, layer.fps, layer.temporal_num, layer.bitrate, layer.layer_qos_level,
                 layer.complx_level, layer.nSliceBits);
    return true;
}

void CVideoControllerGenericCap::UpdateSize()
{
    const Resolution size = ChooseVideoSize(Limits(), m_custom.MaxFPS);
    if (size == m_chosenSize)
        return;

    // The embedded controller traces an error for a size that no level fits, so a larger one goes ahead of its ladder,
    // which it fits. The controller traces whatever it refuses here, and keeps what it had.
    if (!m_chosenSize.IsEmpty() && m_chosenSize.FitsIn(size))
        (void)m_controller.UpdateRawVideoFormat(size, m_fFramerate);
    m_chosenSize = size;
    (void)m_controller.UpdateLevelThresold(BuildLadder(size));
    (void)m_controller.UpdateRawVideoFormat(size, m_fFramerate);
    OnBitrateLimitChanged();
}

void CVideoControllerGenericCap::OnBitrateLimitChanged()
{
    m_controller.UpdateNetworkBandwidth(GetLimitedBitrate(), 0, Link::kUp);
}

uint32_t CVideoControllerGenericCap::BuildLadder(Resolution size)
{
    const std::span<const EncodeTierConfig> tiers = TiersFor(size);
    std::vector<uint32_t> thresholds(tiers.size());
    std::vector<EncodeParam> levels(kMaxEncodeLevels);
    uint32_t ulLevelNum = 0;
    // The tiers are fixed and well formed, so it cannot fail.
    (void)CParamCalculator::CalcEncodeParam(tiers.data(), static_cast<uint32_t>(tiers.size()), false, thresholds.data(),
                                            levels.data(), &ulLevelNum, true);
    levels.resize(ulLevelNum);

    EncodeControllerInfo info{};
    CParamCalculator::GenEncodeControllerInfo(kConnectMultiLayer, kRoomAppProfile, info);
    // False for the ladder in force, which stays; a bad one is traced and refused.
    (void)m_controller.SetEncodeParamList(levels, info);

    for (uint32_t uiLevel = ulLevelNum; uiLevel-- > 0;) {
        if (TopSize(levels[uiLevel]).FitsIn(size))
            return uiLevel;
    }
    return thresholds.front();
}

const EncodeConfig* CVideoControllerGenericCap::CurrentLadderConfig()
{
    return GetCurrentEncodeConfig() ? m_controller.GetCurrentEncodeLevel() : nullptr;
}

float CVideoControllerGenericCap::LayerRate(const EncodeConfig& ladderConfig) const
{
    if (m_uiVideoHardCodeFps)
        return std::min(static_cast<float>(m_uiVideoHardCodeFps), m_config.nActualFrameRate);
    return LimitRate(Layers(ladderConfig).front().fps, m_custom.MaxFPS);
}

} // namespace vantu
