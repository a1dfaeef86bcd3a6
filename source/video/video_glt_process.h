#pragma once

#include "vantu/video_filters.h"
#include "video/video_process.h"

#include <optional>

namespace vantu {

class CTovGltWrapper;

// A pre-processor that is bound to the codec library's GPU platform where there is one, with the operations of the
// virtual background. The settings live in the library, and are lost with Uninit.
class CVideoGltProcess : public CVideoProcess
{
public:
    ~CVideoGltProcess() override;

    [[nodiscard]] bool InitVpp() override;

    // The backdrop's statistics around a pixel, or wherever the library finds it.
    std::optional<BackgroundStatInfo> BackgroundExtraction_CalcStatInfo_RGBPlanar(VantuPoint position,
                                                                                  const PictureView& picture);
    std::optional<BackgroundStatInfo> BackgroundExtraction_AutoCalcStatInfo_RGBPlanar(const PictureView& picture);
    [[nodiscard]] bool BackgroundExtraction_InputStatInfo_RGBPlanar(const BackgroundStatInfo& info);

    // BGRA, RGBA or RGB24; the library copies it.
    [[nodiscard]] bool BackgroundExtraction_SelectVirtulBackgroundImage(const PictureView& picture);
    [[nodiscard]] bool BackgroundExtraction_EnableGLT(bool bEnable);

    // From any camera format to I420 of the turned size.
    [[nodiscard]] bool BackgroundExtraction_Transform(uint32_t ulDegrees, const PictureView& src,
                                                      const PictureView& dst);
    static OperationName TransformName(ColorSpace from);

private:
    struct Option;

    void UninitVpp() override;
    TraceSite Site(const char* szOperation) const { return {this, "CVideoGltProcess", szOperation}; }
    std::optional<BackgroundStatInfo> Sample(const char* szOperation, const Option& option, VantuPoint position,
                                             const PictureView& picture);
    [[nodiscard]] bool BG_Set_Rotate(uint32_t ulDegrees);
    [[nodiscard]] bool SetOption(const char* szOperation, const Option& option, const void* pValue);
    [[nodiscard]] bool SetPicture(const char* szOperation, const Option& option, const tovPic& pic);

    CSharedService<CTovGltWrapper> m_pGltWrapper;
};

} // namespace vantu
