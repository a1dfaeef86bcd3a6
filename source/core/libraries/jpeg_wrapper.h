#pragma once

#include "core/libraries/library_wrapper.h"

#include <turbojpeg.h>

namespace vantu {

struct JpegEntryPoints
{
    decltype(&::TJBUFSIZEYUV) TJBUFSIZEYUV = nullptr;
    decltype(&::tjBufSize) tjBufSize = nullptr;
    decltype(&::tjInitDecompress) tjInitDecompress = nullptr;
    decltype(&::tjInitCompress) tjInitCompress = nullptr;
    decltype(&::tjDecompressHeader2) tjDecompressHeader2 = nullptr;
    decltype(&::tjDecompressToYUV) tjDecompressToYUV = nullptr;
    decltype(&::tjCompressFromYUVPlanes) tjCompressFromYUVPlanes = nullptr;
    decltype(&::tjDestroy) tjDestroy = nullptr;
    decltype(&::tjGetErrorStr) tjGetErrorStr = nullptr;
};

class CJpegWrapper : public CCompanionLibrary, public JpegEntryPoints
{
public:
    static constexpr const char* kName = "CJpegWrapper";

    CJpegWrapper() : CCompanionLibrary(kName) {}
    [[nodiscard]] bool Init();
    void Uninit();
};

} // namespace vantu
