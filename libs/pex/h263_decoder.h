#pragma once

#include "pex/pex.h"
#include "tov/common/av_codec.h"
#include "tov/common/reporting.h"

#include <string>

namespace vantu::codec {

// H.263 numbers neither its pictures nor their references, so the loss of a whole picture cannot be seen here: the
// owner tells of it with OPTION_OCCUR_BS_ERROR. After such a loss, or a damaged picture, nothing is returned until the
// next intra picture.
class CH263Decoder final : public pexIDecoder
{
public:
    tovResult Init(const tovCallBacks* pCallBacks, uint32_t ulMode) override;
    tovResult Uninit() override;
    tovResult Parse(const LayerBsArray*, tovPic*) override { return Code_Unsupported; }
    tovResult Decode(const LayerBsArray* pInput, tovPic* pPicture) override;
    tovResult Set(uint32_t ulOption, const void* pValue) override;
    tovResult Get(uint32_t, void*) override { return Code_Unsupported; }

private:
    bool HasReference(const Picture& picture) const;
    tovResult LoseState(const char* szWhy);

    std::optional<CAvDecoder> m_codec; // exists between Init and Uninit
    CErrorReporter m_errors;
    std::string m_sLabel;
    std::optional<tovSize> m_referenceSize;
};

} // namespace vantu::codec
