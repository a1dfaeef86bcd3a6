#include "core/api/content.h"

#include "core/trace.h"
#include "send/control/param_calculator.h"

namespace vantu {

KvResult CContent::CalcEncodeParam(const EncodeTierConfig* pTiers, uint32_t ulTierCount, bool bAsVideo,
                                   uint32_t* pulThresholds, EncodeParam* pLevels, uint32_t* pulLevelCount)
{
    const bool bDone =
        CParamCalculator::CalcEncodeParam(pTiers, ulTierCount, bAsVideo, pulThresholds, pLevels, pulLevelCount, false);
    return bDone ? kOk : kFailed;
}

KvResult CContent::GetEncodeControllerCfg(uint32_t ulConnectType, uint32_t ulAppProfile, EncodeControllerInfo* pInfo)
{
    if (ulConnectType >= kConnectTypeCount) {
        Trace(kTraceError, "CParamCalculator::GetEncodeControllerCfg, wrong ulConnectType");
        return kFailed;
    }
    if (!pInfo)
        return kFailed;
    CParamCalculator::GenEncodeControllerInfo(ulConnectType, ulAppProfile, *pInfo);
    return kOk;
}

KvResult CContent::GetMaximumSize(bool, const H264Capability*, bool, uint32_t*, uint32_t*, uint32_t*, uint32_t*)
{
    return kNotImplemented;
}

} // namespace vantu
