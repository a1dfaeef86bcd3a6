#pragma once

#include "vantu/content.h"
#include "vantu/veneer.h"
#include "veneer/facade.h"

namespace vantu {

// The facade's root. It knows the components only through the factory that it is given. Like the facades, it knows
// the engines that it handed out and have not been destroyed, and refuses any other. Each engine is recorded under
// itself, so that its destructor takes it back however the host reaches it.
class CVeneer final : public GVeneer
{
public:
    explicit CVeneer(GContent& content) : m_content(content) {}

    // Each Create is defined beside its engine.
    KvResult CreateVideoEngine(VideoEngineSink* pSink, VideoEngine** ppEngine) override;
    KvResult DestroyVideoEngine(VideoEngine* pEngine) override { return Destroy(__func__, pEngine); }
    KvResult CreateVideoEngine2(VideoEngine2Sink* pSink, VideoEngine2** ppEngine) override;
    KvResult DestroyVideoEngine2(VideoEngine2* pEngine) override { return Destroy(__func__, pEngine); }
    KvResult CreateASEngine(ASEngineSink* pSink, ASEngine** ppEngine) override;
    KvResult DestroyASEngine(ASEngine* pEngine) override { return Destroy(__func__, pEngine); }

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
    // Each Create hands its engine out through this.
    template <class Engine>
    [[nodiscard]] KvResult HandOut(KvResult result, Engine** ppEngine) const
    {
        if (Succeeded(result))
            CHandleSet::Instance().Issue(*ppEngine, &kHandleKind<Engine>, *ppEngine);
        return result;
    }

    template <class Engine>
    [[nodiscard]] KvResult Destroy(const char* szOperation, Engine* pEngine) const
    {
        if (!pEngine)
            return kInvalidArgument;
        const TraceSite site{this, "CVeneer", szOperation};
        // Its teardown would wait for the threads of its channels, or free what they run in, while this is one.
        if (CRaising::IsInsideEngine(pEngine)) {
            TraceEngineRaisingDestroy(site, pEngine);
            return kFailed;
        }
        if (const KvResult result = WithdrawHandle(site, pEngine, &kHandleKind<Engine>, pEngine); Failed(result))
            return result;
        delete pEngine;
        return kOk;
    }

    GContent& m_content;
};

} // namespace vantu
