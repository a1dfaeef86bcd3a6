#include "core/api/content.h"

#include "core/trace.h"
#include "send/control/param_calculator.h"
#include "send/room/as_controller_generic_cap.h"
#include "send/room/video_controller_generic_cap.h"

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
    if (!pInfo) {
        Trace(kTraceError, "CParamCalculator::GetEncodeControllerCfg, pInfo is empty");
        return kFailed;
    }
    CParamCalculator::GenEncodeControllerInfo(ulConnectType, ulAppProfile, *pInfo);
    return kOk;
}

KvResult CContent::GetMaximumSize(bool bContent, const H264Capability* pCapability, bool b239Flag,
                                  uint32_t* pulMaxWidth, uint32_t* pulMaxHeight, uint32_t* pulMinWidth,
                                  uint32_t* pulMinHeight)
{
    if (!pCapability || !pulMaxWidth || !pulMaxHeight || !pulMinWidth || !pulMinHeight)
        return kInvalidArgument;
    const SizeRange sizes = bContent ? CAsControllerGenericCap::GetMaximumSize(pCapability->codec_cap, b239Flag)
                                     : CVideoControllerGenericCap::GetMaximumSize(pCapability->codec_cap);
    *pulMaxWidth = sizes.largest.ulWidth;
    *pulMaxHeight = sizes.largest.ulHeight;
    *pulMinWidth = sizes.smallest.ulWidth;
    *pulMinHeight = sizes.smallest.ulHeight;
    return kOk;
}

} // namespace vantu
