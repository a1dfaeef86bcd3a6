#include "core/api/content.h"

namespace vantu {

KvResult CContent::CalcEncodeParam(const EncodeTierConfig*, uint32_t, bool, uint32_t*, EncodeParam*, uint32_t*)
{
    return kNotImplemented;
}

KvResult CContent::GetEncodeControllerCfg(uint32_t, uint32_t, EncodeControllerInfo*)
{
    return kNotImplemented;
}

KvResult CContent::GetMaximumSize(bool, const H264Capability*, bool, uint32_t*, uint32_t*, uint32_t*, uint32_t*)
{
    return kNotImplemented;
}

} // namespace vantu
