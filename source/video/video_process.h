#pragma once

#include "core/global_share.h"
#include "video/video_helper.h"

namespace vantu {

class CTovWrapper;
class tovIVpp;
struct tovPic;

// An operation's name as it appears in traces.
struct OperationName
{
    char szText[64];
};

// The engine's one road into the codec library's pre-processor; use it as a member or as a base. The pre-processor is
// created on first use. When that fails, every operation fails at once until Uninit.
//
// There is no lock: the owner calls it from one thread at a time. Failures are traced here and answered with false.
// Sizes and addresses reach the library as given.
class CVideoProcess : public CVideoHelper
{
public:
    CVideoProcess() = default;
    CVideoProcess(const CVideoProcess&) = delete;
    CVideoProcess& operator=(const CVideoProcess&) = delete;
    virtual ~CVideoProcess();

    [[nodiscard]] virtual bool InitVpp();
    void Uninit();

    // Converts src into dst of the same size: any format to I420 or planar RGB; I420, I444, YUYV, UYVY and NV12 to
    // BGRA, BGR24, BGR555 and BGR565; I420 to YUYV and UYVY; BGRA to AYUV420Planar.
    [[nodiscard]] bool ColorSpaceCvt(const PictureView& src, const PictureView& dst);
    // "ColorSpaceCvt_I420_2_BGRA" and so on, for the caller's own trace.
    static OperationName ColorSpaceCvtName(ColorSpace from, ColorSpace to);

    // Scaling to dst's size. Both copy a picture of the same size, without needing the library.
    [[nodiscard]] bool Resample_I420_2_I420(const PictureView& src, const PictureView& dst);
    [[nodiscard]] bool Resample_I420_2_I420_AS(const PictureView& src, const PictureView& dst); // for screen content
    [[nodiscard]] bool Upsample_I420_2_I420(const PictureView& src, const PictureView& dst);
    [[nodiscard]] bool Downsample_I420_2_I420(const PictureView& src, const PictureView& dst);

    // Scales an AYUV420Planar picture to rcTarget and blends it onto the canvas; what overhangs is clipped.
    [[nodiscard]] bool Blend_xYUV_2_I420(const PictureView& src, const VantuRect& rcTarget, const PictureView& canvas);

    // Clockwise by 90, 180 or 270; any other angle copies. dst has the turned size.
    [[nodiscard]] bool Rotate_I420(uint32_t ulDegrees, const PictureView& src, const PictureView& dst);
    [[nodiscard]] bool Rotate_RGBPlanar(uint32_t ulDegrees, const PictureView& src, const PictureView& dst);

    [[nodiscard]] bool ChromaUpsample_I420_2_I444(const PictureView& src, const PictureView& dst);
    [[nodiscard]] bool DirectionalCubicCvt_I420_2_I420(const PictureView& src, const PictureView& dst);
    [[nodiscard]] bool FaceBeautification_I420_2_I420(const PictureView& src, const PictureView& dst);

    // 0 when the feature is off or the library cannot be asked. The first is a tovChromaUpsampleOption.
    uint32_t GetChromaUpsampleOption();
    uint32_t GetDirectionalCubicCvtOption();

protected:
    virtual void UninitVpp();
    [[nodiscard]] bool CreateVpp(const char* szClass);
    [[nodiscard]] bool Prepare(const TraceSite& site);
    [[nodiscard]] bool Transform(const TraceSite& site, uint32_t ulMethod, const tovPic& srcPic, const tovPic& dstPic);
    static tovPic MakePic(const PictureView& view);
    static void ErrorDumpPic(const tovPic& pic, const char* szLabel);

    tovIVpp* m_pVpp = nullptr;
    bool m_bInitTried = false;

private:
    TraceSite Site(const char* szOperation) const { return {this, "CVideoProcess", szOperation}; }
    [[nodiscard]] bool Process(const char* szOperation, uint32_t ulMethod, const PictureView& src,
                               const PictureView& dst);
    [[nodiscard]] bool Rotate(const char* szOperation, uint32_t ulDegrees, const PictureView& src,
                              const PictureView& dst);
    [[nodiscard]] bool Set_Rotate(uint32_t ulDegrees);
    uint32_t GetOption(const char* szOperation, uint32_t ulMethod);

    CSharedService<CTovWrapper> m_pTovWrapper;
};

} // namespace vantu
