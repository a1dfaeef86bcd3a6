/*
 * Entry points that create and destroy the encoder, decoder, video processor and platform objects,
 * and pass on special features. Each is a thin wrapper that picks the concrete class for the
 * shared factory templates, so an object must go back to the destroy function that matches its
 * create function.
 */
#include "tov/common/factory.h"
#include "tov/common/reporting.h"
#include "tov/decode/decoder.h"
#include "tov/encode/encoder.h"
#include "tov/vpp/glt_platform.h"
#include "tov/vpp/vpp.h"

namespace vantu {

using namespace codec;

namespace {

template <class Class, class Interface>
tovResult CreateCodec(Interface** ppCodec, int32_t nKind)
{
    // Checked as a plain integer before the cast; a kind out of range returns with ppCodec left
    // unwritten.
    if (nKind < kTovCodecCamera || nKind > kTovCodecScreenHardware)
        return Code_Unsupported;
    return CreateObject<Class>(ppCodec, static_cast<tovCodecKind>(nKind));
}

} // namespace

tovResult CreateEncoderInterface(tovIEncoder** ppEncoder, int32_t nKind)
{
    return CreateCodec<CEncoder>(ppEncoder, nKind);
}

tovResult DestroyEncoderInterface(tovIEncoder* pEncoder)
{
    return DestroyObject<CEncoder>(pEncoder);
}

tovResult EncoderSpecialFeature(int32_t nFeature, void* pValue, void*)
{
    // The encoder, decoder and processor variants all end in this same call, and ignore their last
    // argument.
    return SetSpecialFeature(nFeature, pValue);
}

tovResult CreateDecoderInterface(tovIDecoder** ppDecoder, int32_t nKind)
{
    return CreateCodec<CDecoder>(ppDecoder, nKind);
}

tovResult DestroyDecoderInterface(tovIDecoder* pDecoder)
{
    return DestroyObject<CDecoder>(pDecoder);
}

tovResult DecoderSpecialFeature(int32_t nFeature, void* pValue, void*)
{
    return SetSpecialFeature(nFeature, pValue);
}

// The kind is ignored here, so no value of it is refused.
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
