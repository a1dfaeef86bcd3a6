#include "send/sharing/ds_encode_controller.h"

#include "core/os/clock.h"
#include "core/trace.h"
#include "send/control/param_calculator.h"

#include <cmath>

namespace vantu {
namespace {

constexpr int kFullFps = 30;
constexpr float kMinLayerFps = 1.0f;
constexpr int kMaxFpsLevel = 8;
constexpr int kBitrateShares = 12;
constexpr int kMaxBitrateLevel = 7;
constexpr uint8_t kDesktopCodecLevel = 16;

// Factors of CalcBitrate.
constexpr float kPoorFactor = 0.4f;
constexpr float kStandardFactor = 1.0f;
constexpr float kGoodFactor = 1.5f;
constexpr float kUsefulLimitFactor = 2.5f;

constexpr uint64_t kBandwidthPercent = 95;
constexpr uint64_t kBitrateTolerancePercent = 5;
constexpr uint32_t kBitrateRefreshMs = 2000;

constexpr uint32_t kPoorPassRate = 80;
constexpr uint32_t kTuneIntervalMs = 1000;

// The encoder is asked for less quality when it overshoots a narrow link by half.
constexpr uint64_t kOvershootPercent = 150;
constexpr uint64_t kRecoveredPercent = 120;
constexpr uint32_t kNarrowBandwidth = 921600;
constexpr uint32_t kWideBandwidth = 1024000;

constexpr uint64_t kExceedPercent = 125;
constexpr uint32_t kSwitchResetMs = 3000;

constexpr int kVeryCoarseQp = 33;
constexpr int kCoarseQp = 31;
constexpr int kFineQp = 26;
constexpr int kQpAllowanceAtNormalQos = 2;
constexpr uint64_t kOverBudgetPercent = 130;
constexpr uint64_t kIdrBudgets = 3;

} // namespace

void CDShareEncodeController::UpdateRawVideoFormat(Resolution size, float fFps)
{
    m_fOrgFramerate = std::max(fFps, kMinScreenFps);
    if (size != m_size) {
        m_size = size;
        m_bUpdateParam = true;
        TraceObj(kTraceInfo, this,
                 "CDShareEncodeController::UpdateRawVideoFormat, uiWidth = %d, uiHeight = %d, fFramerate = %.2f, "
                 "m_fOrgFramerate = %f",
                 size.ulWidth, size.ulHeight, fFps, m_fOrgFramerate);
        return;
    }

    m_config.SetInputRate(m_fOrgFramerate);
    float fEncodedFps = 0;
    for (LayerEncodeConfig& layer : Layers(m_config))
        fEncodedFps = layer.fps = layer.temporal_fps[0] = LayerFps();
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::UpdateRawVideoFormat, uiWidth = %d, uiHeight = %d, fFramerate = %.2f, "
             "m_fOrgFramerate = %f, fEncodedFps = %.2f",
             size.ulWidth, size.ulHeight, fFps, m_fOrgFramerate, fEncodedFps);
}

void CDShareEncodeController::UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss)
{
    m_uiBandwidth = ulBandwidth;
    const uint64_t ullBitrate = BandwidthWithoutFec(ulBandwidth, m_uFecPercent) * kBandwidthPercent / 100;
    const uint32_t uiDeltaTime = NowMs() - m_ulEncBitrateTime;
    if (DiffersFromEncBitrate(ullBitrate) || uiDeltaTime > kBitrateRefreshMs) {
        TraceObj(kTraceInfo, this,
                 "CDShareEncodeController::UpdateNetworkBandwidth, m_bUpdateParam = TRUE, uiEncBitrate = %d, "
                 "m_uiEncBitrate = %d, uiDeltaTime = %d",
                 static_cast<int>(ullBitrate), m_uiEncBitrate, uiDeltaTime);
        SetEncBitrate(ullBitrate);
    }
    TraceObj(kTraceInfo, this, "CDShareEncodeController::UpdateNetworkBandwidth, m_uiBandwidth = %d, uLossratio = %d",
             m_uiBandwidth, usLoss);
}

bool CDShareEncodeController::UpdateSwitchFeedback(const SwitchFeedback& feedback)
{
    m_uFecPercent = feedback.FecPercent();
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::UpdateSwitchFeedback, uiBitrate = %7d(kbps), uiStatisticTime = %7d(ms), "
             "uiPassRate = %3d",
             feedback.Kbps(), feedback.ulStatisticMs, feedback.PassRate());
    const uint64_t ullSentBitrate = uint64_t{feedback.Kbps()} * 1000;
    UpdateLevelTuneStatus(feedback.PassRate());
    UpdateLayerQosLevel(ullSentBitrate);

    const uint64_t ullBitrate = BandwidthWithoutFec(m_uiBandwidth, m_uFecPercent);
    if (DiffersFromEncBitrate(ullBitrate)) {
        SetEncBitrate(ullBitrate);
        TraceObj(kTraceInfo, this,
                 "CDShareEncodeController::UpdateSwitchFeedback, update enc_bitrate, m_bUpdateParam = TRUE, "
                 "uiEncBitrate = %d, m_uiEncBitrate = %d",
                 m_uiEncBitrate, m_uiEncBitrate);
    }
    return IsSwitchResetDue(ullSentBitrate);
}

void CDShareEncodeController::UpdateFrameQpInfo(std::span<const EncodedLayer> layers)
{
    for (const EncodedLayer& layer : layers) {
        const LayerEncodeConfig& config = m_config.pLayers[layer.uSpatialId];
        const auto ullBudget = static_cast<uint64_t>(config.bitrate / 8.0 / config.fps);
        m_ullTotalCoded += layer.data.size();
        m_ullTotalTarget += layer.IsIdr() ? kIdrBudgets * ullBudget : ullBudget;
        if (layer.IsIdr())
            return;
        if (layer.uAverageQp > kMaxQp) {
            TraceObj(kTraceError, this,
                     "CDShareEncodeController::UpdateFrameQpInfo, uiLayer = %d, curLayerInfo.average_frame_qp = %d",
                     layer.uSpatialId, layer.uAverageQp);
            return;
        }

        const uint32_t uiLayerQosLevel = layer.ulIdrRepeatCount == 0 ? kQosHigh : kQosNormal;
        m_bUpdateParam |= uiLayerQosLevel != m_uiLayerQosLevel;
        m_uiLayerQosLevel = uiLayerQosLevel;
        if (const std::optional<uint8_t> averageQp = m_qpWindow.Add(layer.uAverageQp, NowMs())) {
            UpdateFpsLevel(*averageQp);
            m_ullTotalCoded = m_ullTotalTarget = 0;
        }
    }
}

const EncodeConfig* CDShareEncodeController::GetNewEncodeParam()
{
    if (!m_bUpdateParam || m_size.IsEmpty() || m_fOrgFramerate < kMinLayerFps || m_uiEncBitrate == 0)
        return nullptr;
    if (!GetCurrentEncodeConfig())
        ChooseFirstFpsLevel();
    BuildConfig();
    m_bUpdateParam = false;
    return &m_config;
}

void CDShareEncodeController::ResetAverageQpStatistic()
{
    TraceObj(kTraceInfo, this, "CDShareEncodeController::ResetAverageQpStatistic");
    m_qpWindow = {};
    m_ullTotalCoded = m_ullTotalTarget = 0;
}

float CDShareEncodeController::LayerFps() const
{
    const int iLevelFps = (kMaxFpsLevel - m_iFpsBWUseLevel) * kFullFps / kMaxFpsLevel;
    return std::min(m_fOrgFramerate, std::max(kMinLayerFps, static_cast<float>(iLevelFps)));
}

// A stream's bit rate goes with the square root of its frame rate.
CDShareEncodeController::Affordable CDShareEncodeController::AffordableAt(float fBitrateFactor) const
{
    const uint32_t uiStandardBitrate = CParamCalculator::CalcBitrate(m_size, kFullFps, fBitrateFactor);
    const double dShare = static_cast<double>(m_uiEncBitrate) / std::max(uiStandardBitrate, 1u);
    const auto iFps = static_cast<int>(std::lround(std::clamp<double>(kFullFps * dShare * dShare, 1, kFullFps)));
    const auto iEighths = static_cast<int>(std::lround(static_cast<double>(kMaxFpsLevel) * iFps / kFullFps));
    return {uiStandardBitrate, iFps, kMaxFpsLevel - iEighths};
}

void CDShareEncodeController::ChooseFirstFpsLevel()
{
    const Affordable standard = AffordableAt(kStandardFactor);
    m_iFpsBWUseLevel = standard.iLevel;
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::GetNewEncodeParam, uiStandardBitrate = %d, m_uiEncBitrate = %d, "
             "uiStandardFps = %d, m_iFpsBWUseLevel = %d",
             standard.uiStandardBitrate, m_uiEncBitrate, standard.iFps, m_iFpsBWUseLevel);
}

void CDShareEncodeController::BuildConfig()
{
    const uint32_t uiMaxBitrate = CParamCalculator::CalcBitrate(m_size, m_fOrgFramerate, kUsefulLimitFactor);
    const int64_t lBitrate =
        int64_t{std::min(m_uiEncBitrate, uiMaxBitrate)} * (kBitrateShares - m_iBitrateBWUseLevel) / kBitrateShares;

    m_config.Start(kTovConnectDesktop, kSourceLevelHigh, m_fOrgFramerate);
    LayerEncodeConfig& layer = m_config.AddLayer(m_size, LayerFps(), static_cast<uint32_t>(lBitrate));
    layer.temporal_fps[0] = layer.fps;
    layer.level = kDesktopCodecLevel;
    layer.Ref.nReferenceFrameNum = 1;
    layer.layer_qos_level = m_uiLayerQosLevel;

    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::GetNewEncodeParam, nConnectMode = %d, nSeqQosLevel = %d, nInputFrameRate = %f, "
             "nActualFrameRate = %f, nSpatialLayerNum = %d, nSourceLevel = %d, uiMaxBitrate = %d",
             m_config.nConnectMode, m_config.nSeqQosLevel, m_config.nInputFrameRate, m_config.nActualFrameRate,
             m_config.nSpatialLayerNum, static_cast<int>(m_config.nSourceLevel), uiMaxBitrate);
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::GetNewEncodeParam, iSpatialId = %d, width = %d, height = %d, fps = %f, "
             "temporal_num = %d, bitrate = %d, layer_qos_level = %d, complx_level = %d, nSliceBits = %d, nFixQp = %d, "
             "m_iFpsBWUseLevel = %d, m_iBitrateBWUseLevel = %d, m_uiEncBitrate = %d, uiMaxBitrate = %d",
             0, layer.width, layer.height, layer.fps, layer.temporal_num, layer.bitrate, layer.layer_qos_level,
             layer.complx_level, layer.nSliceBits, layer.nFixQp, m_iFpsBWUseLevel, m_iBitrateBWUseLevel, m_uiEncBitrate,
             uiMaxBitrate);
}

bool CDShareEncodeController::DiffersFromEncBitrate(uint64_t ullBitrate) const
{
    return ullBitrate * 100 < m_uiEncBitrate * (100 - kBitrateTolerancePercent) ||
           ullBitrate * 100 > m_uiEncBitrate * (100 + kBitrateTolerancePercent);
}

void CDShareEncodeController::SetEncBitrate(uint64_t ullBitrate)
{
    m_uiEncBitrate = static_cast<uint32_t>(ullBitrate);
    m_ulEncBitrateTime = NowMs();
    m_bUpdateParam = true;
}

void CDShareEncodeController::UpdateLevelTuneStatus(uint32_t uiPassRate)
{
    const uint32_t ulNow = NowMs();
    if (uiPassRate < kPoorPassRate && m_iBitrateBWUseLevel < kMaxBitrateLevel &&
        ulNow - m_ulLastRaiseTime > kTuneIntervalMs) {
        ++m_iBitrateBWUseLevel;
        m_ulLastRaiseTime = ulNow;
    } else if (uiPassRate == kAllPassed && m_iBitrateBWUseLevel > 0 && ulNow - m_ulLastLowerTime > kTuneIntervalMs) {
        --m_iBitrateBWUseLevel;
        m_ulLastLowerTime = ulNow;
    } else {
        return;
    }
    m_bUpdateParam = true;
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::UpdateLevelTuneStatus, bDrop = %d, uiPassRate = %d, m_iBitrateBWUseLevel = %d",
             false, uiPassRate, m_iBitrateBWUseLevel);
}

void CDShareEncodeController::UpdateLayerQosLevel(uint64_t ullSentBitrate)
{
    const bool bOvershoots =
        ullSentBitrate * 100 > m_uiBandwidth * kOvershootPercent && m_uiBandwidth < kNarrowBandwidth;
    const bool bRecovered = ullSentBitrate * 100 < m_uiBandwidth * kRecoveredPercent || m_uiBandwidth > kWideBandwidth;
    if (!(m_uiLayerQosLevel == kQosHigh ? bOvershoots : bRecovered))
        return;
    m_uiLayerQosLevel = bOvershoots ? kQosNormal : kQosHigh;
    m_bUpdateParam = true;
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::UpdateSwitchFeedback, update layer_qos_level, m_bUpdateParam = TRUE, "
             "uiBitrate = %d, m_uiBandwidth = %d, m_uiLayerQosLevel = %d",
             static_cast<int>(ullSentBitrate), m_uiBandwidth, m_uiLayerQosLevel);
}

// The bucket of a switch that drops nothing would otherwise remember one large picture for ever.
bool CDShareEncodeController::IsSwitchResetDue(uint64_t ullSentBitrate)
{
    const uint32_t ulNow = NowMs();
    if (!m_uiLastExceedTime || ullSentBitrate * 100 > m_uiBandwidth * kExceedPercent)
        m_uiLastExceedTime = ulNow;
    if (ulNow - *m_uiLastExceedTime < kSwitchResetMs)
        return false;
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::UpdateSwitchFeedback, reset switch, uiCurTime = %d, m_uiLastExceedTime = %d",
             ulNow, *m_uiLastExceedTime);
    m_uiLastExceedTime = ulNow;
    return true;
}

int CDShareEncodeController::FpsLevelForQp(uint8_t uAverageQp) const
{
    const int iQp = uAverageQp - (m_uiLayerQosLevel == kQosNormal ? kQpAllowanceAtNormalQos : 0);
    int iLevel = m_iFpsBWUseLevel;
    if (iQp >= kVeryCoarseQp && m_ullTotalCoded > m_ullTotalTarget * kOverBudgetPercent / 100)
        iLevel += 2;
    else if (iQp > kCoarseQp)
        ++iLevel;
    else if (iQp < kFineQp)
        --iLevel;
    return std::clamp(iLevel, 0, kMaxFpsLevel);
}

// A step goes at least as far as the bit rate says that it must, or may.
void CDShareEncodeController::UpdateFpsLevel(uint8_t uAverageQp)
{
    int iLevel = FpsLevelForQp(uAverageQp);
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::UpdateFrameQpInfo, uiAvgFrameQp = %d, TotalCoded = %d, TotalTarget = %d, "
             "PreLevel = %d, CurLevel = %d",
             uAverageQp, static_cast<int>(m_ullTotalCoded), static_cast<int>(m_ullTotalTarget), m_iFpsBWUseLevel,
             iLevel);
    if (iLevel == m_iFpsBWUseLevel)
        return;

    if (iLevel > m_iFpsBWUseLevel) {
        const Affordable poor = AffordableAt(kPoorFactor);
        iLevel = std::max(iLevel, poor.iLevel);
        TraceObj(kTraceInfo, this,
                 "CDShareEncodeController::UpdateFrameQpInfo, increase level, uiStandardBitrate = %d, "
                 "m_uiEncBitrate = %d, uiMaxFps = %d, uiMinLevel = %d, iLevel = %d",
                 poor.uiStandardBitrate, m_uiEncBitrate, poor.iFps, poor.iLevel, iLevel);
    } else {
        const Affordable good = AffordableAt(kGoodFactor);
        iLevel = std::min(iLevel, good.iLevel);
        TraceObj(kTraceInfo, this,
                 "CDShareEncodeController::UpdateFrameQpInfo, decrease level, uiStandardBitrate2 = %d, "
                 "m_uiEncBitrate = %d, uiMinFps = %d, uiMaxLevel = %d, iLevel = %d",
                 good.uiStandardBitrate, m_uiEncBitrate, good.iFps, good.iLevel, iLevel);
    }
    m_iFpsBWUseLevel = iLevel;
    m_bUpdateParam = true;
    TraceObj(kTraceInfo, this,
             "CDShareEncodeController::UpdateFrameQpInfo, update level, avg_qp = %d, m_iFpsBWUseLevel = %d", uAverageQp,
             m_iFpsBWUseLevel);
}

} // namespace vantu
