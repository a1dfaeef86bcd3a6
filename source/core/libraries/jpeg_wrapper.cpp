#include "core/libraries/jpeg_wrapper.h"

namespace vantu {

bool CJpegWrapper::Init()
{
    return Load("turbojpeg.dll") && Resolve("TJBUFSIZEYUV", TJBUFSIZEYUV) && Resolve("tjBufSize", tjBufSize) &&
           Resolve("tjInitDecompress", tjInitDecompress) && Resolve("tjInitCompress", tjInitCompress) &&
           Resolve("tjDecompressHeader2", tjDecompressHeader2, "tjDecompressHeader") &&
           Resolve("tjDecompressToYUV", tjDecompressToYUV) &&
           Resolve("tjCompressFromYUVPlanes", tjCompressFromYUVPlanes) && Resolve("tjDestroy", tjDestroy) &&
           Resolve("tjGetErrorStr", tjGetErrorStr) && KeepLoaded();
}

void CJpegWrapper::Uninit()
{
    Free();
    Forget<JpegEntryPoints>(*this);
}

} // namespace vantu
