/*
 * Keeps a codec configuration and its layer records in one object, so that the pointers inside it
 * stay valid while the object lives.
 */
#include "send/control/encode_config.h"

#include <algorithm>

namespace vantu {

COwnedEncodeConfig::COwnedEncodeConfig()
{
    pLayers = m_layers.data();
}

void COwnedEncodeConfig::CopyEncodeConfig(const EncodeConfig& source)
{
    static_cast<EncodeConfig&>(*this) = source;
    // The assignment above has brought the source's pointer along; without this line both would
    // share one set of layers.
    pLayers = m_layers.data();
    std::ranges::copy(Layers(source), m_layers.begin());
}

void COwnedEncodeConfig::Start(uint16_t usConnectMode, int64_t llSourceLevel, float fInputFps)
{
    SetInputRate(fInputFps);
    nConnectMode = usConnectMode;
    nSourceLevel = llSourceLevel;
    nSeqQosLevel = kQosHigh;
    nSpatialLayerNum = 0;
}

LayerEncodeConfig& COwnedEncodeConfig::AddLayer(Resolution size, float fFps, uint32_t ulBitrate)
{
    // Start sets the count back to zero; at most kMaxSpatialLayers layers may follow it. Record
    // and rates are cleared so that nothing of an earlier build remains.
    const size_t index = static_cast<size_t>(nSpatialLayerNum++);
    m_temporalRates[index] = {};

    LayerEncodeConfig& layer = m_layers[index] = {};
    layer.width = size.ulWidth;
    layer.height = size.ulHeight;
    layer.fps = fFps;
    layer.bitrate = ulBitrate;
    layer.profile = kTovProfileHigh;
    layer.temporal_fps = m_temporalRates[index].data();
    layer.Ref.nReferenceFrameNum = kMaxReferenceFrames;
    layer.Ref.bSingleRefUsed = 1;
    layer.layer_qos_level = kQosHigh;
    layer.complx_level = kComplexityNormal;
    return layer;
}

} // namespace vantu
