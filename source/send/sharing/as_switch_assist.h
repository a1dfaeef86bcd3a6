#pragma once

#include "send/control/encoded_layer.h"
#include "send/sharing/as_encode_controller.h"
#include "transport/rtp/rtp_header_extension.h"

namespace vantu {

// Tells the server's switch, through each packet's priorities, which frame-rate classes need a layer of sharing data.
class CASSwitchAssist
{
public:
    void UpdateSubscriptionInfo(const Subscriptions& uiSubNum);
    // The controller's record, which must outlive this object.
    void SetEncodeParam(const EncodeConfig& config);

    // One value for each class: needed or not. Everybody needs a key picture.
    PriorityElement GetLayerPriority(const EncodedLayer& layer) const;

private:
    void GeneratePriorityConfig();

    bool m_bInitConfig = false;
    const EncodeConfig* m_pEncodeParam = nullptr;
    Subscriptions m_bSubFlag{};
    Subscriptions m_uiPriorityMap[kMaxSpatialLayers][kMaxTemporalLayers] = {};
};

} // namespace vantu
