#include "video/video_glt_process.h"

#include "core/libraries/codec_wrappers.h"

#include <stdio.h>

namespace vantu {

struct CVideoGltProcess::Option
{
    tovBgOption option;
    const char* szName;
};

CVideoGltProcess::~CVideoGltProcess()
{
    CVideoGltProcess::UninitVpp();
}

bool CVideoGltProcess::InitVpp()
{
    if (m_pVpp)
        return true;

    if (!m_bInitTried)
        (void)m_pGltWrapper.Rob(Site(__func__)); // without the platform the pre-processor works on
    if (!CreateVpp("CVideoGltProcess"))
        return false;

    // A refusal fails this call only: the pre-processor stays, and works on without the platform.
    return !m_pGltWrapper || SetOption(__func__, {Opt_SetGltPlatform, "Opt_SetGltPlatform"}, m_pGltWrapper->Platform());
}

void CVideoGltProcess::UninitVpp()
{
    CVideoProcess::UninitVpp();
    m_pGltWrapper.Rel();
}

std::optional<BackgroundStatInfo> CVideoGltProcess::BackgroundExtraction_CalcStatInfo_RGBPlanar(
    VantuPoint position, const PictureView& picture)
{
    return Sample(__func__, {BgExtraction_SetBgSamplePicPos, "BgExtraction_SetBgSamplePicPos"}, position, picture);
}

std::optional<BackgroundStatInfo> CVideoGltProcess::BackgroundExtraction_AutoCalcStatInfo_RGBPlanar(
    const PictureView& picture)
{
    return Sample(__func__, {BgExtraction_SetBgSampleAutoGrab, "BgExtraction_SetBgSampleAutoGrab"}, {}, picture);
}

bool CVideoGltProcess::BackgroundExtraction_InputStatInfo_RGBPlanar(const BackgroundStatInfo& info)
{
    const tovBgStatInfo stat{info.ulInfo, info.color.red, info.color.green, info.color.blue};
    return Prepare(Site(__func__)) &&
           SetOption(__func__, {BgExtraction_SetStatisticInfo, "BgExtraction_SetStatisticInfo"}, &stat);
}

bool CVideoGltProcess::BackgroundExtraction_SelectVirtulBackgroundImage(const PictureView& picture)
{
    OperationName name;
    snprintf(name.szText, sizeof(name.szText), "%s_%s", __func__, ColorSpaceName(picture.space));
    return SetPicture(name.szText, {BgExtraction_SetVirtualBgPic, "BgExtraction_SetVirtualBgPic"}, MakePic(picture));
}

bool CVideoGltProcess::BackgroundExtraction_EnableGLT(bool bEnable)
{
    const uint32_t ulEnable = bEnable;
    return Prepare(Site(__func__)) && SetOption(__func__, {Opt_EnableGLT, "Opt_EnableGLT"}, &ulEnable);
}

OperationName CVideoGltProcess::TransformName(ColorSpace from)
{
    OperationName name;
    snprintf(name.szText, sizeof(name.szText), "BackgroundExtraction_Transform_%s_2_I420", ColorSpaceName(from));
    return name;
}

bool CVideoGltProcess::BackgroundExtraction_Transform(uint32_t ulDegrees, const PictureView& src,
                                                      const PictureView& dst)
{
    const OperationName name = TransformName(src.space);
    const TraceSite site = Site(name.szText);
    if (!Prepare(site))
        return false;
    if (!BG_Set_Rotate(ulDegrees)) {
        site.Error(",BG_Set_Rotate failed!");
        return false;
    }
    return Transform(site, Method_BackgroundExtraction, MakePic(src), MakePic(dst));
}

std::optional<BackgroundStatInfo> CVideoGltProcess::Sample(const char* szOperation, const Option& option,
                                                           VantuPoint position, const PictureView& picture)
{
    tovBgSample sample{position.x, position.y, {}};
    tovPic pic = MakePic(picture);
    pic.UsrData = &sample;
    pic.UsrDataSize = sizeof(sample);
    if (!SetPicture(szOperation, option, pic))
        return std::nullopt;
    return BackgroundStatInfo{sample.Stat.info, {sample.Stat.r, sample.Stat.g, sample.Stat.b, UINT8_MAX}};
}

bool CVideoGltProcess::BG_Set_Rotate(uint32_t ulDegrees)
{
    const tovRotation rotation = tovRotationFromDegrees(int32_t(ulDegrees));
    return SetOption(__func__, {BgExtraction_SetRotateAngle, "BgExtraction_SetRotateAngle"}, &rotation);
}

bool CVideoGltProcess::SetOption(const char* szOperation, const Option& option, const void* pValue)
{
    const tovResult result = m_pVpp->Set(tovMethodOption(Method_BackgroundExtraction, option.option), pValue);
    if (result != Code_Ok)
        Site(szOperation)
            .Error(",m_pVpp->Set(Method_BackgroundExtraction|(%s<<Method_Mask_Bits)) failed! tovrt = %d.",
                   option.szName, result);
    return result == Code_Ok;
}

bool CVideoGltProcess::SetPicture(const char* szOperation, const Option& option, const tovPic& pic)
{
    if (!Prepare(Site(szOperation)))
        return false;
    if (SetOption(szOperation, option, &pic))
        return true;
    ErrorDumpPic(pic, "pic");
    return false;
}

} // namespace vantu
