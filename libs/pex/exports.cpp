/*
 * Exported entry points that create and destroy the H.263 decoder and encoder for callers that
 * hold only the interface pointers. Another codec kind gives Code_Unsupported, and the caller's
 * pointer is then left untouched.
 */
#include "pex/h263_decoder.h"
#include "pex/h263_encoder.h"
#include "tov/common/factory.h"

namespace vantu {

using namespace codec;

tovResult pexCreateDecoderInterface(pexIDecoder** ppDecoder, int32_t nKind)
{
    return nKind == kPexCodecH263 ? CreateObject<CH263Decoder>(ppDecoder) : Code_Unsupported;
}

tovResult pexDestroyDecoderInterface(pexIDecoder* pDecoder)
{
    // Names the concrete class that pexCreateDecoderInterface made, so the two have to change
    // together.
    return DestroyObject<CH263Decoder>(pDecoder);
}

tovResult pexDecoderSpecialFeature(int32_t nFeature, void* pValue, void*)
{
    return SetSpecialFeature(nFeature, pValue);
}

tovResult pexCreateEncoderInterface(pexIEncoder** ppEncoder, int32_t nKind)
{
    return nKind == kPexCodecH263 ? CreateObject<CH263Encoder>(ppEncoder) : Code_Unsupported;
}

tovResult pexDestroyEncoderInterface(pexIEncoder* pEncoder)
{
    return DestroyObject<CH263Encoder>(pEncoder);
}

tovResult pexEncoderSpecialFeature(int32_t nFeature, void* pValue, void*)
{
    return SetSpecialFeature(nFeature, pValue);
}

} // namespace vantu
