// A codec library that can create nothing. With LACKS_AN_EXPORT it is not even complete.
#include "tov/tov.h"

// Defines a function that ignores its arguments and returns a fixed result. The commas in a
// parameter list do not split the macro's argument, because the list stands in parentheses.
#define ANSWER(result, signature)                                                                                      \
    tovResult signature                                                                                                \
    {                                                                                                                  \
        return result;                                                                                                 \
    }

namespace vantu {

// Failed creation leaves the caller's pointer as it was, while destroying and the special features
// report success.
ANSWER(Code_Failed, CreateEncoderInterface(tovIEncoder**, int32_t))
ANSWER(Code_Failed, CreateDecoderInterface(tovIDecoder**, int32_t))
ANSWER(Code_Failed, CreateVppInterface(tovIVpp**, int32_t))
ANSWER(Code_Ok, DestroyEncoderInterface(tovIEncoder*))
ANSWER(Code_Ok, DestroyDecoderInterface(tovIDecoder*))
ANSWER(Code_Ok, DestroyVppInterface(tovIVpp*))
ANSWER(Code_Ok, EncoderSpecialFeature(int32_t, void*, void*))
ANSWER(Code_Ok, DecoderSpecialFeature(int32_t, void*, void*))
ANSWER(Code_Ok, VppSpecialFeature(int32_t, void*, void*))
#if !defined(LACKS_AN_EXPORT)
ANSWER(Code_Ok, DestroyGltPlatform(tovGltPlatform*))
#endif

tovResult CreateGltPlatform(tovGltPlatform**, const tovCallBacks* pCallBacks)
{
    // The size includes the terminating zero, so it is 10 for these nine characters. The event
    // lives on the stack, so the receiver may use it only during Notify.
    tovErrorEvent event{"no device", sizeof "no device"};
    pCallBacks->pEvent->Notify(kTovEventError, &event);
    return Code_Failed;
}

} // namespace vantu
