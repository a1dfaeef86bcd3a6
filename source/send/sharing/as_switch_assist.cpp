#include "send/sharing/as_switch_assist.h"

#include "core/trace.h"
#include "send/control/video_send_switch.h"

namespace vantu {

void CASSwitchAssist::UpdateSubscriptionInfo(const Subscriptions& uiSubNum)
{
    TraceObj(kTraceInfo, this,
             "CASSwitchAssist::UpdateSubscriptionInfo, uiSubNum[0] = %d, uiSubNum[1] = %d, uiSubNum[2] = %d, "
             "uiSubNum[3] = %d",
             uiSubNum[0], uiSubNum[1], uiSubNum[2], uiSubNum[3]);
    m_bSubFlag = uiSubNum;
    GeneratePriorityConfig();
}

void CASSwitchAssist::SetEncodeParam(const EncodeConfig& config)
{
    TraceObj(kTraceInfo, this, "CASSwitchAssist::SetEncodeParam, pEncodeParam = %d", TraceAddress(&config));
    m_pEncodeParam = &config;
    GeneratePriorityConfig();
}

PriorityElement CASSwitchAssist::GetLayerPriority(const EncodedLayer& layer) const
{
    PriorityElement priorities{.count = static_cast<uint8_t>(m_bSubFlag.size())};
    if (!m_bInitConfig)
        TraceObj(kTraceWarning, this, "CASSwitchAssist::GetLayerPriority, m_bInitConfig = %d", m_bInitConfig);
    else if (!layer.IsKeyPicture())
        std::ranges::copy(m_uiPriorityMap[layer.uSpatialId][layer.uTemporalId], priorities.values.begin());
    return priorities;
}

void CASSwitchAssist::GeneratePriorityConfig()
{
    std::vector<uint8_t> lowestClass = TemporalLayerClasses(m_bSubFlag);
    if (!m_pEncodeParam || lowestClass.empty()) {
        TraceObj(kTraceWarning, this,
                 "CASSwitchAssist::GeneratePriorityConfig, m_pEncodeParam = %d, m_bSubFlag[0] = %d, "
                 "m_bSubFlag[1] = %d, m_bSubFlag[2] = %d, m_bSubFlag[3] = %d",
                 TraceAddress(m_pEncodeParam), m_bSubFlag[0], m_bSubFlag[1], m_bSubFlag[2], m_bSubFlag[3]);
        return;
    }

    lowestClass.resize(kMaxTemporalLayers); // the configuration may still be that of the subscriptions before
    for (int32_t s = 0; s < m_pEncodeParam->nSpatialLayerNum; ++s) {
        for (uint8_t t = 0; t < m_pEncodeParam->pLayers[s].temporal_num; ++t) {
            for (uint32_t uClass = 0; uClass < m_bSubFlag.size(); ++uClass) {
                m_uiPriorityMap[s][t][uClass] = uClass < lowestClass[t] ? kPriorityNotNeeded : kPriorityHighest;
                TraceObj(kTraceInfo, this,
                         "CASSwitchAssist::GeneratePriorityConfig, iSpatialId = %d, iTId = %d, uiSubIndex = %d, "
                         "m_uiPriorityMap[iSpatialId][iTId][uiSubIndex] = %2d",
                         s, t, uClass, m_uiPriorityMap[s][t][uClass]);
            }
        }
    }
    m_bInitConfig = true;
}

} // namespace vantu
