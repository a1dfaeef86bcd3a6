#include "tov/common/factory.h"
#include "tov/common/reporting.h"
#include "tov/vpp/glt_platform.h"
#include "tov/vpp/vpp.h"

namespace vantu {

using namespace codec;

tovResult CreateEncoderInterface(tovIEncoder**, int32_t)
{
    return Code_Unsupported;
}

tovResult DestroyEncoderInterface(tovIEncoder*)
{
    return Code_Unsupported;
}

tovResult EncoderSpecialFeature(int32_t nFeature, void* pValue, void*)
{
    return SetSpecialFeature(nFeature, pValue);
}

tovResult CreateDecoderInterface(tovIDecoder**, int32_t)
{
    return Code_Unsupported;
}

tovResult DestroyDecoderInterface(tovIDecoder*)
{
    return Code_Unsupported;
}

tovResult DecoderSpecialFeature(int32_t nFeature, void* pValue, void*)
{
    return SetSpecialFeature(nFeature, pValue);
}

tovResult CreateVppInterface(tovIVpp** ppVpp, int32_t)
{
    return CreateObject<CVpp>(ppVpp);
}

tovResult DestroyVppInterface(tovIVpp* pVpp)
{
    return DestroyObject<CVpp>(pVpp);
}

tovResult VppSpecialFeature(int32_t nFeature, void* pValue, void*)
{
    return SetSpecialFeature(nFeature, pValue);
}

tovResult CreateGltPlatform(tovGltPlatform** ppPlatform, const tovCallBacks* pCallBacks)
{
    return CreateObject<tovGltPlatform>(ppPlatform, pCallBacks);
}

tovResult DestroyGltPlatform(tovGltPlatform* pPlatform)
{
    return DestroyObject<tovGltPlatform>(pPlatform);
}

} // namespace vantu
