#include "video/video_process.h"

#include "core/libraries/codec_wrappers.h"

#include <stdio.h>
#include <stdlib.h>

namespace vantu {
namespace {

// In the order of ColorSpace.
constexpr tovFormat kFormatCodes[] = {
    VIDEOFMT_BGR565, VIDEOFMT_BGR555,   VIDEOFMT_BGR24,     VIDEOFMT_BGRA,          VIDEOFMT_RGB565, VIDEOFMT_RGB24,
    VIDEOFMT_RGBA,   VIDEOFMT_RGBA4444, VIDEOFMT_RGBPlanar, VIDEOFMT_UYVY,          VIDEOFMT_YUYV,   VIDEOFMT_I420,
    VIDEOFMT_I444,   VIDEOFMT_NV12,     VIDEOFMT_NV21,      VIDEOFMT_AYUV420Planar,
};
static_assert(std::size(kFormatCodes) == size_t(ColorSpace::kAYUV420Planar) + 1);

const char* MethodName(uint32_t ulMethod)
{
    switch (ulMethod) {
    case Method_ColorSpaceCvt: return "Method_ColorSpaceCvt";
    case Method_Rotate: return "Method_Rotate";
    case Method_Downsample: return "Method_Downsample";
    case Method_Upsample: return "Method_Upsample";
    case Method_Blending: return "Method_Blending";
    case Method_ChromaUpsample: return "Method_ChromaUpsample";
    case Method_BackgroundExtraction: return "Method_BackgroundExtraction";
    case Method_FaceBeautification: return "Method_FaceBeautification";
    default: return "Method_DirectionalCubicCvt";
    }
}

bool HaveSameSize(const PictureView& a, const PictureView& b)
{
    return a.ulWidth == b.ulWidth && a.ulHeight == b.ulHeight;
}

bool IsUniformReduction(const PictureView& src, const PictureView& dst)
{
    return src.ulWidth >= dst.ulWidth && src.ulHeight >= dst.ulHeight &&
           uint64_t{src.ulWidth} * dst.ulHeight == uint64_t{dst.ulWidth} * src.ulHeight;
}

PictureView BehindAlphaPlane(const PictureView& ayuv)
{
    PictureView i420 = ayuv;
    i420.space = ColorSpace::kI420;
    i420.planes[0] = ayuv.Row(0, ayuv.ulHeight);
    return i420;
}

void ExtractAlphaPlane(const PictureView& bgra, const PictureView& ayuv)
{
    for (uint32_t y = 0; y < bgra.ulHeight; ++y) {
        const uint8_t* pSrc = bgra.Row(0, y);
        uint8_t* pAlpha = ayuv.Row(0, y);
        for (size_t x = 0; x < bgra.ulWidth; ++x)
            pAlpha[x] = pSrc[4 * x + 3];
    }
}

} // namespace

CVideoProcess::~CVideoProcess()
{
    CVideoProcess::UninitVpp();
}

bool CVideoProcess::InitVpp()
{
    return m_pVpp || CreateVpp("CVideoProcess");
}

bool CVideoProcess::CreateVpp(const char* szClass)
{
    const TraceSite site{this, szClass, "InitVpp"};
    if (m_bInitTried) {
        site.Error("previous init of vpp was failed!");
        return false;
    }
    m_bInitTried = true;
    if (!m_pTovWrapper.Rob(site))
        return false;

    const tovVppConfig config;
    if (const tovResult created = m_pTovWrapper->CreateVppInterface(&m_pVpp, 0); created != Code_Ok)
        site.Error("m_pTovWrapper->CreateVppInterface failed! tovrt = %d.", created);
    else if (!m_pVpp)
        site.Error("NULL == m_pVpp.");
    else if (const tovResult started = m_pVpp->Init(&config, 0); started != Code_Ok)
        site.Error("m_pVpp->Init failed! tovrt = %d.", started);
    else
        return true;

    UninitVpp();
    return false;
}

void CVideoProcess::Uninit()
{
    UninitVpp();
    m_bInitTried = false;
}

void CVideoProcess::UninitVpp()
{
    if (m_pVpp) {
        m_pVpp->Uninit();
        m_pTovWrapper->DestroyVppInterface(m_pVpp);
        m_pVpp = nullptr;
    }
    m_pTovWrapper.Rel();
}

OperationName CVideoProcess::ColorSpaceCvtName(ColorSpace from, ColorSpace to)
{
    OperationName name;
    snprintf(name.szText, sizeof(name.szText), "ColorSpaceCvt_%s_2_%s", ColorSpaceName(from), ColorSpaceName(to));
    return name;
}

bool CVideoProcess::ColorSpaceCvt(const PictureView& src, const PictureView& dst)
{
    const OperationName name = ColorSpaceCvtName(src.space, dst.space);
    if (dst.space != ColorSpace::kAYUV420Planar)
        return Process(name.szText, Method_ColorSpaceCvt, src, dst);

    if (!Process(name.szText, Method_ColorSpaceCvt, src, BehindAlphaPlane(dst)))
        return false;
    ExtractAlphaPlane(src, dst);
    return true;
}

bool CVideoProcess::Resample_I420_2_I420(const PictureView& src, const PictureView& dst)
{
    if (!HaveSameSize(src, dst) && IsUniformReduction(src, dst))
        return Downsample_I420_2_I420(src, dst);
    return Resample_I420_2_I420_AS(src, dst);
}

bool CVideoProcess::Resample_I420_2_I420_AS(const PictureView& src, const PictureView& dst)
{
    if (!HaveSameSize(src, dst))
        return Upsample_I420_2_I420(src, dst);
    Copy_I420(src, dst);
    return true;
}

bool CVideoProcess::Upsample_I420_2_I420(const PictureView& src, const PictureView& dst)
{
    return Process(__func__, Method_Upsample, src, dst);
}

bool CVideoProcess::Downsample_I420_2_I420(const PictureView& src, const PictureView& dst)
{
    return Process(__func__, Method_Downsample, src, dst);
}

bool CVideoProcess::Blend_xYUV_2_I420(const PictureView& src, const VantuRect& rcTarget, const PictureView& canvas)
{
    tovBlendExt ext{{}, {rcTarget.x, rcTarget.y, rcTarget.width, rcTarget.height}};
    tovPic srcPic = MakePic(src);
    srcPic.UsrData = &ext;
    srcPic.UsrDataSize = sizeof(ext);
    return Prepare(Site(__func__)) && Transform(Site(__func__), Method_Blending, srcPic, MakePic(canvas));
}

bool CVideoProcess::Rotate_I420(uint32_t ulDegrees, const PictureView& src, const PictureView& dst)
{
    return Rotate(__func__, ulDegrees, src, dst);
}

bool CVideoProcess::Rotate_RGBPlanar(uint32_t ulDegrees, const PictureView& src, const PictureView& dst)
{
    return Rotate(__func__, ulDegrees, src, dst);
}

bool CVideoProcess::ChromaUpsample_I420_2_I444(const PictureView& src, const PictureView& dst)
{
    return Process(__func__, Method_ChromaUpsample, src, dst);
}

bool CVideoProcess::DirectionalCubicCvt_I420_2_I420(const PictureView& src, const PictureView& dst)
{
    return Process(__func__, Method_DirectionalCubicCvt, src, dst);
}

bool CVideoProcess::FaceBeautification_I420_2_I420(const PictureView& src, const PictureView& dst)
{
    return Process(__func__, Method_FaceBeautification, src, dst);
}

uint32_t CVideoProcess::GetChromaUpsampleOption()
{
    return GetOption(__func__, Method_ChromaUpsample);
}

uint32_t CVideoProcess::GetDirectionalCubicCvtOption()
{
    return GetOption(__func__, Method_DirectionalCubicCvt);
}

bool CVideoProcess::Prepare(const TraceSite& site)
{
    if (InitVpp())
        return true;
    site.Error("InitVpp failed!");
    return false;
}

bool CVideoProcess::Process(const char* szOperation, uint32_t ulMethod, const PictureView& src, const PictureView& dst)
{
    return Prepare(Site(szOperation)) && Transform(Site(szOperation), ulMethod, MakePic(src), MakePic(dst));
}

bool CVideoProcess::Rotate(const char* szOperation, uint32_t ulDegrees, const PictureView& src, const PictureView& dst)
{
    if (!Prepare(Site(szOperation)))
        return false;
    if (!Set_Rotate(ulDegrees)) {
        Site(szOperation).Error(",Set_Rotate failed!");
        return false;
    }
    return Transform(Site(szOperation), Method_Rotate, MakePic(src), MakePic(dst));
}

bool CVideoProcess::Set_Rotate(uint32_t ulDegrees)
{
    const tovRotation rotation = tovRotationFromDegrees(int32_t(ulDegrees));
    const tovResult result = m_pVpp->Set(Method_Rotate, &rotation);
    if (result != Code_Ok)
        Site(__func__).Error(",m_pVpp->Set(Method_Rotate) failed! tovrt = %d.", result);
    return result == Code_Ok;
}

uint32_t CVideoProcess::GetOption(const char* szOperation, uint32_t ulMethod)
{
    if (!Prepare(Site(szOperation)))
        return 0;
    uint32_t ulOption = 0;
    const tovResult result = m_pVpp->Get(ulMethod, &ulOption);
    if (result == Code_Ok)
        return ulOption;
    Site(szOperation).Error(",m_pVpp->Get(%s) failed! tovrt = %d.", MethodName(ulMethod), result);
    return 0;
}

bool CVideoProcess::Transform(const TraceSite& site, uint32_t ulMethod, const tovPic& srcPic, const tovPic& dstPic)
{
    const tovResult result = m_pVpp->Transform(ulMethod, &srcPic, &dstPic);
    if (result == Code_Ok)
        return true;

    site.Error(",m_pVpp->Transform(%s) failed! tovrt = %d.", MethodName(ulMethod), result);
    ErrorDumpPic(srcPic, "srcPic");
    if (ulMethod == Method_Blending) {
        const tovRect& rc = static_cast<const tovBlendExt*>(srcPic.UsrData)->Rc;
        site.Error(",ext.Rc.x = %d,ext.Rc.y = %d,ext.Rc.Width = %d,ext.Rc.Height = %d", rc.x, rc.y, rc.Width,
                   rc.Height);
    }
    ErrorDumpPic(dstPic, "dstPic");
    return false;
}

tovPic CVideoProcess::MakePic(const PictureView& view)
{
    tovPic pic;
    for (size_t i = 0; i < view.planes.size(); ++i) {
        pic.Data[i] = view.planes[i];
        pic.Stride[i] = view.pitches[i];
        pic.Length[i] = uint32_t(abs(view.pitches[i])) * view.PlaneRows(i);
    }
    if (view.space == ColorSpace::kAYUV420Planar)
        pic.Length[0] *= 2;
    pic.Size = {view.ulWidth, view.ulHeight};
    pic.Rect = {0, 0, int32_t(view.ulWidth), int32_t(view.ulHeight)};
    pic.Format = kFormatCodes[size_t(view.space)];
    return pic;
}

void CVideoProcess::ErrorDumpPic(const tovPic& pic, const char* szLabel)
{
    const auto plane = [&pic](size_t i) { return static_cast<const void*>(pic.Data[i]); };
    Trace(kTraceError,
          "CVideoProcess::ErrorDumpPic() %s tovPic.Format = 0x%x,tovPic.Size.Width = %d,tovPic.Size.Height = %d,"
          "tovPic.SizeInBits = %d,tovPic.Rect.x = %d,tovPic.Rect.y = %d,tovPic.Rect.Width = %d,tovPic.Rect.Height = %d,"
          "tovPic.Data[0] = 0x%p,tovPic.Data[1] = 0x%p,tovPic.Data[2] = 0x%p,"
          "tovPic.Length[0] = %d,tovPic.Length[1] = %d,tovPic.Length[2] = %d,"
          "tovPic.Stride[0] = %d,tovPic.Stride[1] = %d,tovPic.Stride[2] = %d,"
          "tovPic.UsrData = 0x%p,tovPic.UsrDataSize = %d",
          szLabel, pic.Format, pic.Size.Width, pic.Size.Height, pic.SizeInBits, pic.Rect.x, pic.Rect.y, pic.Rect.Width,
          pic.Rect.Height, plane(0), plane(1), plane(2), pic.Length[0], pic.Length[1], pic.Length[2], pic.Stride[0],
          pic.Stride[1], pic.Stride[2], pic.UsrData, pic.UsrDataSize);
}

} // namespace vantu
