// The interface of pex.dll, the H.263 codec of older room systems. It shares its records, result codes and callbacks
// with tov.dll, and the same threading rules hold.
#pragma once

#include "tov/tov.h"

namespace vantu {

enum pexCodecKind : int32_t
{
    kPexCodecH263 = 1,
};

// Decode takes one picture as one bit stream, from its picture start code on, and returns I420 in the decoder's own
// planes (mind the strides), which last until the next call; it needs no buffer callback. A damaged picture or a
// missing reference gives Code_StateLost, and so does an inter picture after the owner has set OPTION_OCCUR_BS_ERROR.
// The only other option is OPTION_SET_MEETING_UUID.
using pexIDecoder = tovIDecoder;

// Takes I420 in one of the H.263 picture sizes and one layer's OPTION_ENCODE_CONFIG, and gives one bit stream for
// every frame. The only request is OPTION_IDR_PICTURE_REQUEST.
using pexIEncoder = tovIEncoder;

#if !defined(PEX_BUILDING)
#define PEX_API
#elif defined(_WIN32)
#define PEX_API __declspec(dllexport)
#else
#define PEX_API __attribute__((visibility("default")))
#endif

extern "C" {
PEX_API tovResult pexCreateDecoderInterface(pexIDecoder** ppDecoder, int32_t nKind);
PEX_API tovResult pexDestroyDecoderInterface(pexIDecoder* pDecoder);
PEX_API tovResult pexDecoderSpecialFeature(int32_t nFeature, void* pValue, void* pReserved);

PEX_API tovResult pexCreateEncoderInterface(pexIEncoder** ppEncoder, int32_t nKind);
PEX_API tovResult pexDestroyEncoderInterface(pexIEncoder* pEncoder);
PEX_API tovResult pexEncoderSpecialFeature(int32_t nFeature, void* pValue, void* pReserved);
}

} // namespace vantu
