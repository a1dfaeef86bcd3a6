/*
 * Keeps the input format, the subscriptions and the flags, and turns them into an encoder
 * configuration on demand. The setters only mark the configuration as stale; GetNewEncodeParam
 * rebuilds it, with one spatial layer whose temporal layers come from TemporalLayerClasses. The
 * class takes no lock, so its caller must serialise the calls.
 */
#include "send/sharing/as_encode_controller.h"

#include "core/trace.h"

namespace vantu {
namespace {

constexpr std::array kClassFps{1.0f, 5.0f}; // the classes above get the full rate
constexpr uint8_t kFullRateClass = 2;
constexpr int32_t kScreenQp = 30;

} // namespace

std::vector<uint8_t> TemporalLayerClasses(const Subscriptions& uiSubNum)
{
    std::vector<uint8_t> classes;
    for (uint8_t uClass = 0; uClass < kFullRateClass; ++uClass) {
        if (uiSubNum[uClass])
            classes.push_back(uClass);
    }
    // Both full-rate classes share one entry: counts of {3, 0, 0, 1} give {0, 2}. With no
    // receivers at all the result is empty.
    if (uiSubNum[kFullRateClass] || uiSubNum[kFullRateClass + 1])
        classes.push_back(kFullRateClass);
    return classes;
}

void CASEncodeController::UpdateRawVideoFormat(Resolution size, float fFps)
{
    // Raised before the comparison, so that changes below the minimum do not cause a rebuild. The
    // |= keeps a change that is still waiting.
    fFps = std::max(fFps, kMinScreenFps);
    m_bChanged |= size != m_size || fFps != m_fFps;
    m_size = size;
    m_fFps = fFps;
}

void CASEncodeController::UpdateSubscriptionInfo(const Subscriptions& uiSubNum)
{
    TraceObj(kTraceInfo, this,
             "CASEncodeController::UpdateSubscriptionInfo, uiSubNum[0] = %d, uiSubNum[1] = %d, uiSubNum[2] = %d, "
             "uiSubNum[3] = %d",
             uiSubNum[0], uiSubNum[1], uiSubNum[2], uiSubNum[3]);
    Set(m_uiSubNum, uiSubNum);
}

void CASEncodeController::UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType)
{
    TraceObj(kTraceInfo, this, "CASEncodeController::UpdateWorstReceiverPerfInfo, Profile = %d, PerfType = %d",
             ulProfile, ulPerfType);
    Set(m_WorstReceiverProfile, ulProfile);
    Set(m_WorstReceiverPerfType, ulPerfType);
}

const EncodeConfig* CASEncodeController::GetNewEncodeParam()
{
    // Without receivers the mark stays set, so changes made meanwhile are picked up once someone
    // subscribes.
    if (!m_bChanged || m_uiSubNum == Subscriptions{})
        return nullptr;
    m_bChanged = false;

    m_config.Start(kTovConnectLayered, kSourceLevelHigh, m_fFps);
    const std::vector<uint8_t> classes = TemporalLayerClasses(m_uiSubNum);
    // Recording for one attendee keeps only the lowest class, and AddLayer then gives that single
    // layer the full rate. The check above ensures at least one class, so first(1) is valid.
    AddLayer(std::span(classes).first(m_bOneAttendeeRecord ? 1 : classes.size()));

    const LayerEncodeConfig& layer = Layers(m_config).front();
    TraceObj(kTraceInfo, this,
             "CASEncodeController::GetNewEncodeParam, nConnectMode = %d, nSeqQosLevel = %d, nInputFrameRate = %f, "
             "nActualFrameRate = %f, nSpatialLayerNum = %d, m_WorstReceiverProfile = %d, m_WorstReceiverPerfType= %d",
             m_config.nConnectMode, m_config.nSeqQosLevel, m_config.nInputFrameRate, m_config.nActualFrameRate,
             m_config.nSpatialLayerNum, m_WorstReceiverProfile, m_WorstReceiverPerfType);
    TraceObj(kTraceInfo, this,
             "CASEncodeController::GetNewEncodeParam, iSpatialId = %d, width = %d, height = %d, fps = %f, , "
             "nCodecMode = %d, temporal_num = %d, bitrate = %d, rc_mode = %d, complx_level = %d, nSliceBits = %d, "
             "fps_spatial_0 = %f, fps_spatial_1 = %f, fps_spatial_2 = %f",
             0, layer.width, layer.height, layer.fps, layer.nCodecMode, layer.temporal_num, layer.bitrate,
             layer.layer_qos_level, layer.complx_level, layer.nSliceBits, layer.temporal_fps[0], layer.temporal_fps[1],
             layer.temporal_fps[2]);
    return &m_config;
}

// The highest temporal layer has the full rate, whichever class it serves.
void CASEncodeController::AddLayer(std::span<const uint8_t> classes)
{
    LayerEncodeConfig& layer = m_config.AddLayer(m_size.RoundedUpToEven(), m_fFps, 0);
    layer.temporal_num = static_cast<int8_t>(classes.size());
    // At 30 fps, classes {0, 1, 2} give 1, 5 and 30, and {0} alone gives 30. At 3 fps the three
    // become 1, 3 and 3. Only layers below the last look up kClassFps, so the index is at most 1.
    for (size_t t = 0; t < classes.size(); ++t)
        layer.temporal_fps[t] = t + 1 < classes.size() ? std::min(m_fFps, kClassFps[classes[t]]) : m_fFps;
    layer.nFixQp = kScreenQp;
    layer.RA.nPeriod = m_bPeriodKeyFrames ? kKeyPicturePeriod : 0;
    layer.RA.nType = m_bCMR ? kTovRandomAccessIdr : kTovRandomAccessKey;
    layer.Ref.bSingleRefUsed = 0;
    layer.Ref.bLongTermRefEnabled = 1;
}

} // namespace vantu
