/*
 * Derives the encoder configuration for a sender that records itself: a copy of the network's
 * configuration with, where conditions allow, one extra layer on top. The setters note what
 * changed; GetRecordEncodeCofig acts on it, picks the extra layer, builds m_recordConfig and
 * compares the result with the previous configuration in m_encoderConfig to request IDR pictures.
 * TakeIdrRequests hands these over and clears them. CShareVideoRecordParamGen picks its layer from
 * sizes found in the level ladder instead.
 */
#include "send/control/record_param_gen.h"

#include "core/trace.h"
#include "send/control/param_calculator.h"

#include <algorithm>
#include <utility>

namespace vantu {
namespace {

constexpr float kMinFps = 1.0f;

constexpr int32_t kLayersWithoutRoom = 3;
constexpr float kLargeFps = 24.0f;
constexpr float kSmallFps = 12.0f;
constexpr uint32_t kLargeBitrate = 700000;
constexpr uint32_t kSmallBitrate = 220000;

constexpr std::array kShareTargets{kSize180p, kSize360p, kSize720p};
constexpr float kShareFps = 25.0f;
constexpr float kShareBitrateFactor = 1.5f;

uint64_t AreaDistance(Resolution a, Resolution b)
{
    return std::max(a.Area(), b.Area()) - std::min(a.Area(), b.Area());
}

// Of the top sizes that are nearer to this target than to the others, the nearest.
Resolution NearestSize(std::span<const EncodeParam> levels, Resolution target)
{
    Resolution nearest;
    for (const EncodeParam& level : levels) {
        const Resolution size = TopSize(level);
        const uint64_t ullDistance = AreaDistance(size, target);
        // Strictly nearer: a size equally far from two targets belongs to neither, and a target
        // without a size of its own yields an empty result.
        const bool bBelongsHere = std::ranges::all_of(kShareTargets, [&](Resolution other) {
            return other == target || ullDistance < AreaDistance(size, other);
        });
        if (bBelongsHere && (nearest.IsEmpty() || ullDistance < AreaDistance(nearest, target)))
            nearest = size;
    }
    return nearest;
}

} // namespace

void CRecordParamGen::SetEncodeParamList(std::span<const EncodeParam>, const EncodeControllerInfo& info)
{
    m_ulConnectType = info.ulConnectType;
}

// Keeps a pointer, so the configuration must outlive its use here. It counts as changed even for
// the same object, whose contents may differ.
void CRecordParamGen::SetCurrentEncodeConfig(const EncodeConfig& config)
{
    m_pBaseConfig = &config;
    m_bChanged = true;
}

void CRecordParamGen::UpdateRawVideoFormat(Resolution size, float fFps)
{
    // A new frame rate alone raises no flag; it goes straight into the extra layer, whose bit rate
    // stays until the next rebuild.
    m_bChanged |= std::exchange(m_rawSize, size) != size;
    m_fRawFps = fFps;
    if (HasExtraLayer())
        Layers(m_recordConfig).back().fps = std::min(fFps, m_extra.fMaxFps);
}

void CRecordParamGen::SetRecordSelfFlag(bool bFlag)
{
    m_bChanged |= std::exchange(m_bRecordSelf, bFlag) != bFlag;
}

void CRecordParamGen::SetPerfProfile(uint32_t ulProfile)
{
    const bool bOverloaded = ulProfile == kPerfOverloaded;
    m_bChanged |= std::exchange(m_bOverloaded, bOverloaded) != bOverloaded;
}

bool CRecordParamGen::GetRecordEncodeCofig()
{
    // The flag is tested last, so a change that comes before the base configuration and the
    // capture size are known is kept for a later call.
    if (!m_pBaseConfig || m_rawSize.IsEmpty() || !std::exchange(m_bChanged, false))
        return false;

    const bool bRecording = m_bRecordSelf && m_ulConnectType != kConnectNoTemporalLayers;
    const bool bHasRoom = Layers(*m_pBaseConfig).size() < kMaxSpatialLayers;
    const AddedSpatialMode oldMode = m_extra.mode;
    m_extra = bRecording && bHasRoom ? ChooseExtraLayer(*m_pBaseConfig) : ExtraLayer{};
    if (HasExtraLayer())
        BuildRecordConfig();

    const EncodeConfig& next = HasExtraLayer() ? m_recordConfig : *m_pBaseConfig;
    if (m_extra.mode != oldMode) {
        TraceObj(kTraceInfo, this, "%s::GetRecordEncodeCofig, changed, m_iRecordAddedSpatialMode = %d", Name(),
                 m_extra.mode);
        // Clears earlier requests, so it must precede the recorder's check, which adds to them.
        CheckSpatialForceIdrStatus(next);
    }
    if (bRecording)
        CheckRecordSpatialChangeForceIdrStatus(next);
    // Both checks compare with the previous configuration, so it is replaced only after them.
    m_encoderConfig.CopyEncodeConfig(next);
    // Also true on the call that drops the extra layer, as the configuration then goes back to the
    // base.
    return HasExtraLayer() || m_extra.mode != oldMode;
}

SpatialLayerSet CRecordParamGen::TakeIdrRequests()
{
    return std::exchange(m_idrRequests, {});
}

bool CRecordParamGen::IsRecordLayer(uint8_t uSpatialId) const
{
    const EncodeConfig* pConfig = HasExtraLayer() ? &m_recordConfig : m_pBaseConfig;
    // The top layer counts as the recorder's, whether it was added or not. The sum is an int, so
    // id 255 does not wrap to 0.
    return pConfig && uSpatialId + 1 == pConfig->nSpatialLayerNum;
}

CRecordParamGen::ExtraLayer CRecordParamGen::ChooseExtraLayer(const EncodeConfig& base) const
{
    const uint64_t ullTopArea = SizeOf(Layers(base).back()).Area();
    if (base.nSpatialLayerNum >= kLayersWithoutRoom || ullTopArea >= kSize270p.Area())
        return {};
    // A base top of 90p gets a layer of up to 360p at 700 kbit/s when capture has at least the
    // area of 270p and load allows, otherwise one of up to 180p at 220 kbit/s. Under overload a
    // base top of 180p gets nothing.
    if (!m_bOverloaded && m_rawSize.Area() >= kSize270p.Area())
        return {kAddedLarge, m_rawSize.LimitedTo(kSize360p), kLargeFps, kLargeBitrate};
    if (ullTopArea < kSize180p.Area())
        return {kAddedSmall, m_rawSize.LimitedTo(kSize180p), kSmallFps, kSmallBitrate};
    return {};
}

void CRecordParamGen::BuildRecordConfig()
{
    // Starts from the base each time, so added layers do not pile up over repeated calls.
    m_recordConfig.CopyEncodeConfig(*m_pBaseConfig);
    m_recordConfig.AddLayer(m_extra.size, std::min(m_fRawFps, m_extra.fMaxFps), m_extra.ulBitrate).RA.nPeriod =
        kKeyPicturePeriod;
    if (m_recordConfig.nConnectMode == kTovConnectLayered) {
        m_recordConfig.nConnectMode = kTovConnectLayeredRecording;
        for (LayerEncodeConfig& layer : Layers(m_recordConfig))
            layer.Ref.bLongTermRefEnabled = 0;
    }
    TraceRecordConfig();

    // The input rate is raised to at least 1 first, as std::clamp needs an upper bound no lower
    // than its lower one. At an input rate of 15, a layer of 24 ends at 15.
    m_recordConfig.SetInputRate(std::max(m_recordConfig.nInputFrameRate, kMinFps));
    for (LayerEncodeConfig& layer : Layers(m_recordConfig))
        layer.fps = std::clamp(layer.fps, kMinFps, m_recordConfig.nInputFrameRate);
}

void CRecordParamGen::TraceRecordConfig() const
{
    const EncodeConfig& config = m_recordConfig;
    TraceObj(kTraceInfo, this,
             "%s::GetRecordEncodeCofig, nConnectMode = %d, nSeqQosLevel = %d, nInputFrameRate = %f, "
             "nActualFrameRate = %f, nSpatialLayerNum = %d, nSourceLevel = %d",
             Name(), config.nConnectMode, config.nSeqQosLevel, m_fRawFps, config.nActualFrameRate,
             config.nSpatialLayerNum, static_cast<int>(config.nSourceLevel));
    for (int32_t i = 0; i < config.nSpatialLayerNum; ++i) {
        const LayerEncodeConfig& layer = config.pLayers[i];
        TraceObj(kTraceInfo, this,
                 "%s::GetRecordEncodeCofig, iSpatialId = %d, width = %d, height = %d, fps = %f, temporal_num = %d, "
                 "bitrate = %d, layer_qos_level = %d, complx_level = %d, nSliceBits = %d",
                 Name(), i, layer.width, layer.height, layer.fps, layer.temporal_num, layer.bitrate,
                 layer.layer_qos_level, layer.complx_level, layer.nSliceBits);
    }
}

// A size passes between the network and the recorder: whoever takes it over must be able to start.
void CRecordParamGen::CheckSpatialForceIdrStatus(const EncodeConfig& next)
{
    m_idrRequests.reset();
    if (Layers(m_encoderConfig).empty())
        return;

    const std::span layers = Layers(next);
    for (size_t i = 0; i < layers.size(); ++i) {
        const Resolution size = SizeOf(layers[i]);
        // With an extra layer, only that top layer can take over a size, from any layer sent
        // before. Once it is gone, the layer with the former top size takes over from the
        // recorder.
        const bool bTakenOver = HasExtraLayer() ? i + 1 == layers.size() && EncoderHasSize(size)
                                                : size == SizeOf(Layers(m_encoderConfig).back());
        if (bTakenOver)
            RequestIdr(i, "CheckSpatialForceIdrStatus");
    }
}

// The recorder moves down to a size that was being sent below the top.
void CRecordParamGen::CheckRecordSpatialChangeForceIdrStatus(const EncodeConfig& next)
{
    const Resolution size = SizeOf(Layers(next).back());
    // An empty previous configuration has no sizes, so back() is not reached on it. With 90p, 180p
    // and 360p sent before and 180p as the new top, the 180p layer gets the request.
    if (EncoderHasSize(size) && SizeOf(Layers(m_encoderConfig).back()) != size)
        RequestIdr(Layers(next).size() - 1, "CheckRecordSpatialChangeForceIdrStatus");
}

bool CRecordParamGen::EncoderHasSize(Resolution size) const
{
    return std::ranges::any_of(Layers(m_encoderConfig),
                               [=](const LayerEncodeConfig& layer) { return SizeOf(layer) == size; });
}

void CRecordParamGen::RequestIdr(size_t layer, const char* szOperation)
{
    m_idrRequests[layer] = true;
    TraceObj(kTraceInfo, this, "CRecordParamGen::%s, forece idr for iSpatialId = %d", szOperation,
             static_cast<int>(layer));
}

void CShareVideoRecordParamGen::SetEncodeParamList(std::span<const EncodeParam> levels,
                                                   const EncodeControllerInfo& info)
{
    CRecordParamGen::SetEncodeParamList(levels, info);
    std::ranges::transform(kShareTargets, m_sizes.begin(),
                           [=](Resolution target) { return NearestSize(levels, target); });
    // Counted before a missing middle size is filled in, so a derived size does not count.
    m_uiMaxSubSpatialNum =
        static_cast<uint32_t>(std::ranges::count_if(m_sizes, [](Resolution size) { return !size.IsEmpty(); }));

    auto& [smallest, middle, largest] = m_sizes;
    // A largest size of 1280x720 gives a middle of 640x360.
    if (middle.IsEmpty())
        middle = Resolution{largest.ulWidth / 2, largest.ulHeight / 2}.RoundedUpToEven();
    TraceObj(kTraceInfo, this,
             "CShareVideoRecordParamGen::SetEncodeParamList, m_uiMaxSubSpatialNum = %d, w0 = %d, h0 = %d, w1 = %d, "
             "h1 = %d, w2 = %d, h2 = %d",
             m_uiMaxSubSpatialNum, smallest.ulWidth, smallest.ulHeight, middle.ulWidth, middle.ulHeight,
             largest.ulWidth, largest.ulHeight);
}

CRecordParamGen::ExtraLayer CShareVideoRecordParamGen::ChooseExtraLayer(const EncodeConfig& base) const
{
    const auto& [smallest, middle, largest] = m_sizes;
    // An empty smallest size has area 0, so a base whose top has any area then gets no extra
    // layer.
    if (m_uiMaxSubSpatialNum < 2 || m_bOverloaded || middle.IsEmpty() ||
        SizeOf(Layers(base).back()).Area() > smallest.Area())
        return {};
    // Capture at 10 frames per second is priced at 10, not at 25.
    return {kAddedLarge, middle, kShareFps,
            CParamCalculator::CalcBitrate(middle, std::min(m_fRawFps, kShareFps), kShareBitrateFactor)};
}

} // namespace vantu
