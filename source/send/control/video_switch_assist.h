#pragma once

#include "send/control/encode_config.h"
#include "send/control/encoded_layer.h"
#include "transport/rtp/rtp_header_extension.h"

#include <optional>
#include <vector>

namespace vantu {

// Works out how much each layer matters to each operation point, for our send switch and for the server's.
class CVideoSwitchAssist
{
public:
    // The controller's record, which must outlive this object.
    void SetEncodeParam(const EncodeConfig& config);
    // As above, but every point keeps its spatial layer; nothing before the map is built.
    void SetEncodeFps(const EncodeConfig& config);
    void SetOperationPoints(std::span<const OperationPoint> points);
    // For a shared screen, whose shape is its own: the points then stand for this size and its halvings.
    void SetSourceSize(Resolution size);

    // Nothing before the map is built from points and a configuration.
    std::optional<uint8_t> GetMatchedSpatialIdByVideoSize(Resolution size) const;
    // One value for each point.
    PriorityElement GetLayerPriorities(const EncodedLayer& layer) const;

private:
    struct Point
    {
        OperationPoint wanted;
        Resolution mappedSize{};
        uint8_t uSpatialId = 0;
    };

    void GenerateSizeMappingInfo();
    void GeneratePriorityConfig();
    void GeneratePriorityByTemporalInfo();
    uint8_t PriorityOf(const Point& point, uint8_t uSpatialId, int iTemporalId) const;
    uint8_t LargestLayerWithin(Resolution size) const;
    uint8_t NearestLayer(const OperationPoint& wanted, Resolution layerSizeLimit) const;
    float LayerFps(size_t layer) const;

    const EncodeConfig* m_pConfig = nullptr;
    std::vector<Point> m_points;
    std::optional<Resolution> m_sourceSize;
    bool m_bReady = false; // the spatial layers are chosen and the map is built
    uint8_t m_uiPriorityMap[kMaxSpatialLayers][kMaxTemporalLayers][kMaxOperationPoints] = {};
};

} // namespace vantu
