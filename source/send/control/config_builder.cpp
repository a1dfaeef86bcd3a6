/*
 * Turns a level and the owner's hints into the configuration record that the codec is given. A
 * build goes Start, then AddLayer and SetCoding for each layer, then Finish; SetCoding reads the
 * rate and size that AddLayer has set. The ladder's info is held by reference, so each build
 * follows its present values. RefreshFrameRates changes the finished record in place, and
 * RateChangesTemporalLayers tells beforehand whether that is enough.
 */
#include "send/control/config_builder.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kWeakReceiverPerfType = 1;
constexpr uint32_t kHighQualitySourceProfile = 0;
constexpr int64_t kSourceLevelBeautified = int64_t{0x8000} << 32 | 2;

} // namespace

int64_t CConfigBuilder::SourceLevel(Resolution rawSize) const
{
    if (m_hints.bFaceBeautification)
        return kSourceLevelBeautified;
    // Exceeds wants both sides larger, so 1280x720 itself and 1920x720 are plain, while 1920x1080
    // is high.
    const bool bHigh = m_hints.ulVideoSourceProfile == kHighQualitySourceProfile || rawSize.Exceeds(kSize720p);
    return bHigh ? kSourceLevelHigh : 0;
}

void CConfigBuilder::Start(int64_t llSourceLevel, float fRawFps)
{
    const bool bOneReceiver = !HasTemporalLayers(m_info) || IsSingleLayer(m_info);
    m_config.Start(bOneReceiver ? kTovConnectLayered : kTovConnectLayeredRecording, llSourceLevel, fRawFps);
}

LayerEncodeConfig& CConfigBuilder::AddLayer(const EncodeParam& level, uint32_t ulLayer, float fFps, float fRawFps,
                                            const LayerMode& mode)
{
    LayerEncodeConfig& layer =
        m_config.AddLayer(LayerSize(level, ulLayer), std::min(fRawFps, fFps), level.ulBitrate[ulLayer]);
    layer.RA.nPeriod = m_hints.bPeriodIdr ? kKeyPicturePeriod : 0;
    // Long-term references go with the same condition that picks the connect mode in Start.
    layer.Ref.bLongTermRefEnabled = !HasTemporalLayers(m_info) || IsSingleLayer(m_info);
    // Low complexity wins over quality mode. Without temporal layers the high level that the
    // record starts with stays.
    if (HasTemporalLayers(m_info))
        layer.layer_qos_level = mode.bLowComplexity ? kQosLow : mode.bQualityMode ? kQosHigh : kQosNormal;
    return layer;
}

void CConfigBuilder::SetCoding(LayerEncodeConfig& layer, uint32_t ulLayer, int8_t iGopTemporalLayers,
                               bool bMobileSender) const
{
    // The record's own defaults for temporal layers and complexity hold here.
    if (!HasTemporalLayers(m_info))
        return;
    // With coupled FEC the GOP dictates the count. Otherwise it follows the capped rate: 15 fps
    // gives 2 layers, 18 fps gives 3.
    if (IsFecCoupled(m_info))
        layer.temporal_num = iGopTemporalLayers;
    else
        layer.temporal_num = static_cast<int8_t>(IsSingleLayer(m_info) ? 2 : TemporalLayersForFps(layer.fps));
    layer.complx_level = Complexity(ulLayer, SizeOf(layer), bMobileSender);
}

// Low complexity spares a mobile processor at either end, but costs bits that a 3G link cannot spare.
uint32_t CConfigBuilder::Complexity(uint32_t ulLayer, Resolution size, bool bMobileSender) const
{
    // The order of the tests decides. A 3G receiver of a single layer gets normal complexity
    // before any mobile rule is asked, and the sender's own device counts only when no receiver
    // rule has matched.
    const bool bSingleLayer = IsSingleLayer(m_info);
    const bool bMobileReceiver = m_hints.ulWorstReceiverProfile == kProfileMobile;
    if (bSingleLayer && m_hints.bReceiver3G)
        return kComplexityNormal;
    if (bMobileReceiver && !m_hints.bReceiver3G && !bSingleLayer && ulLayer == 0)
        return kComplexityLow;
    // Compares areas, not sides: 320x180 is 57600 pixels and passes the limit of 76800, 480x270
    // does not.
    if (bMobileReceiver && m_hints.ulWorstReceiverPerfType == kWeakReceiverPerfType && size.Area() <= kSizeQvga.Area())
        return kComplexityLow;
    if (bMobileSender)
        return m_hints.bSender3G ? kComplexityNormal : kComplexityLow;
    return bSingleLayer && bMobileReceiver ? kComplexityLow : kComplexityNormal;
}

bool CConfigBuilder::RateChangesTemporalLayers(float fFps, const EncodeParam& level) const
{
    // The new rate is capped as AddLayer caps it. A layer running at 15 fps whose level allows 30
    // goes from 2 to 3 when the capture rises to 30; a drop from 30 to 20 keeps 3.
    for (int32_t i = 0; i < m_config.nSpatialLayerNum; ++i) {
        if (TemporalLayersForFps(std::min(fFps, level.fFps[i])) != TemporalLayersForFps(m_config.pLayers[i].fps))
            return true;
    }
    return false;
}

void CConfigBuilder::RefreshFrameRates(float fRawFps, const EncodeParam& level)
{
    m_config.SetInputRate(fRawFps);
    for (int32_t i = 0; i < m_config.nSpatialLayerNum; ++i)
        m_config.pLayers[i].fps = std::min(fRawFps, level.fFps[i]);
}

void CConfigBuilder::TraceLayer(const char* szOperation, uint32_t ulLayer) const
{
    const LayerEncodeConfig& layer = m_config.pLayers[ulLayer];
    m_trace.Info("%s, uiSpatialId = %d, width = %d, height = %d, fps = %f, nCodecMode = %d, profile = %d, level = %d, "
                 "temporal_num = %d, bitrate = %d, single_layer_flag = %d, nFixQp = %d, RA.nFixQp = %d, "
                 "RA.nPeriod = %d, RA.nType = %d, Ref.bLongTermRefEnabled = %d, Ref.bSingleRefUsed = %d, "
                 "Ref.nReferenceFrameNum = %d, layer_qos_level = %d, complx_level = %d, nSliceBits = %d",
                 szOperation, ulLayer, layer.width, layer.height, layer.fps, layer.nCodecMode, layer.profile,
                 static_cast<int8_t>(layer.level), layer.temporal_num, layer.bitrate, m_info.ulSingleLayerCodingFlag,
                 layer.nFixQp, layer.RA.nFixQp, layer.RA.nPeriod, layer.RA.nType, layer.Ref.bLongTermRefEnabled,
                 layer.Ref.bSingleRefUsed, layer.Ref.nReferenceFrameNum, layer.layer_qos_level, layer.complx_level,
                 layer.nSliceBits);
}

} // namespace vantu
