#pragma once

#include "vantu/content.h"
#include "vantu/veneer.h"

namespace vantu {

// The facade's root. It knows the components only through the factory that it is given.
class CVeneer final : public GVeneer
{
public:
    explicit CVeneer(GContent& content) : m_content(content) {}

    // Each Create is defined beside its engine.
    KvResult CreateVideoEngine(VideoEngineSink* pSink, VideoEngine** ppEngine) override;
    KvResult DestroyVideoEngine(VideoEngine* pEngine) override { return Destroy(pEngine); }
    KvResult CreateVideoEngine2(VideoEngine2Sink* pSink, VideoEngine2** ppEngine) override;
    KvResult DestroyVideoEngine2(VideoEngine2* pEngine) override { return Destroy(pEngine); }
    KvResult CreateASEngine(ASEngineSink* pSink, ASEngine** ppEngine) override;
    KvResult DestroyASEngine(ASEngine* pEngine) override { return Destroy(pEngine); }

    KvResult CalcEncodeParam(const EncodeTierConfig* pTiers, uint32_t ulTierCount, bool bAsVideo,
                             uint32_t* pulThresholds, EncodeParam* pLevels, uint32_t* pulLevelCount) override
    {
        return m_content.GetHelper()->CalcEncodeParam(pTiers, ulTierCount, bAsVideo, pulThresholds, pLevels,
                                                      pulLevelCount);
    }

    KvResult GetEncodeControllerCfg(uint32_t ulConnectType, uint32_t ulAppProfile, EncodeControllerInfo* pInfo) override
    {
        return m_content.GetHelper()->GetEncodeControllerCfg(ulConnectType, ulAppProfile, pInfo);
    }

private:
    template <class Engine>
    [[nodiscard]] static KvResult Destroy(Engine* pEngine)
    {
        if (!pEngine)
            return kInvalidArgument;
        delete pEngine;
        return kOk;
    }

    GContent& m_content;
};

} // namespace vantu
