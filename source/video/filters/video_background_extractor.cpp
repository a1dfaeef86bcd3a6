#include "video/filters/video_background_extractor.h"

#include "core/arithmetic.h"
#include "video/filters/bitmap_picture.h"
#include "video/geometry.h"

#include <string.h>

namespace vantu {
namespace {

constexpr uint32_t kSampleAlignment = 16;
constexpr uint32_t kOutputPitchAlignment = 32;
constexpr uint32_t kAllFlags = UINT32_MAX;

std::optional<CameraFrame> ReadTurnableFrame(const TraceSite& site, IVideoFrame* pFrame)
{
    const std::optional<CameraFrame> frame = ReadCameraFrame(site, pFrame);
    if (!frame || (frame->ulRotation % 90 == 0 && frame->ulRotation < 360))
        return frame;
    site.Error("unknown rotationFlagInput! rotationFlagInput = %d.", frame->ulRotation);
    return std::nullopt;
}

bool IsFraction(float fValue)
{
    return fValue >= 0 && fValue <= 1;
}

// A fraction of 1 names the last pixel, not the one beyond it.
int32_t PixelAt(float fFraction, uint32_t ulStart, uint32_t ulExtent)
{
    return int32_t(ulStart + TruncateUpTo(float(ulExtent) * fFraction, ulExtent - 1));
}

} // namespace

KvResult CVideoBackgroundExtractor::CreateInstance(IVideoFrameAllocator* pAllocator, IVideoBackgroundExtractor** ppOut)
{
    return CreateComponent<CVideoBackgroundExtractor>(ppOut, pAllocator);
}

KvResult CVideoBackgroundExtractor::CalcBackgroundStatInfo(float x, float y, BackgroundStatInfo* pInfo)
{
    const TraceSite site = Site(__func__);
    site.Info("x=%f,y=%f", x, y);
    if (!site.Given(pInfo, "pInfo"))
        return kInvalidArgument;

    const CAutoLock lock(m_cs);
    if (!m_pFrame) {
        site.Error("NULL == m_pFrame");
        return kFailed;
    }
    const std::optional<PooledPicture> rgb = ConvertVideoFrame2RGBPlanarExpanded16(m_pFrame.Get());
    if (!rgb) {
        site.Error("ConvertVideoFrame2RGBPlanarExpanded16 failed!");
        return kFailed;
    }
    const std::optional<BackgroundStatInfo> info = Sample(site, x, y, *rgb);
    if (!info)
        return kFailed;

    site.Info("out info=%u,rgb=(%u,%u,%u)", info->ulInfo, info->color.red, info->color.green, info->color.blue);
    *pInfo = *info;
    return kOk;
}

KvResult CVideoBackgroundExtractor::InputBackgroundStatInfo(const BackgroundStatInfo* pInfo)
{
    if (!Site(__func__).Given(pInfo, "pInfo"))
        return kInvalidArgument;
    Site(__func__).Info("info=%u,rgb=(%u,%u,%u)", pInfo->ulInfo, pInfo->color.red, pInfo->color.green,
                        pInfo->color.blue);

    const CAutoLock lock(m_cs);
    m_pendingStatistics = *pInfo;
    m_bActive = true;
    return kOk;
}

KvResult CVideoBackgroundExtractor::SelectVirtulBackgroundImage(BitmapHandle hBitmap)
{
    const TraceSite site = Site(__func__);
    site.Info("bitmap=0x%x", TraceAddress(hBitmap));
    const std::optional<BitmapPicture> bitmap = GetBitmapBits(Site("GetBitmapBits"), hBitmap);
    if (!bitmap) {
        site.Error("GetBitmapBits failed!");
        return kInvalidArgument;
    }

    const CAutoLock lock(m_cs);
    m_pendingBackground.reset();
    m_pendingBackground = TakePicture(site, ColorSpace::kBGRA, SizeOf(bitmap->picture));
    if (!m_pendingBackground)
        return kFailed;
    CVideoHelper::CopyRect32(bitmap->picture, m_pendingBackground->picture);
    m_bActive = true;
    return kOk;
}

KvResult CVideoBackgroundExtractor::EnableHardwareAcceleration(bool bEnable)
{
    Site(__func__).Info("bEnable=%d", bEnable);
    const CAutoLock lock(m_cs);
    m_pendingGpuSwitch = bEnable;
    return kOk;
}

KvResult CVideoBackgroundExtractor::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp,
                                                      const VideoFrameExtraInfo* pExtra)
{
    if (!IsPresent(pFrame))
        return kInvalidArgument;

    if (const auto pResult = Process(Site(__func__), pFrame))
        DeliverWithout(kAllFlags, pResult.Get(), ulTimestamp, pExtra);
    else
        m_output.DoDeliverVideo(pFrame, ulTimestamp, pExtra);
    return kOk;
}

void CVideoBackgroundExtractor::ForgetFrame()
{
    const CAutoLock lock(m_cs);
    m_pFrame.Reset();
}

auto CVideoBackgroundExtractor::TakePicture(const TraceSite& site, ColorSpace space, VideoSize size)
    -> std::optional<PooledPicture>
{
    const uint64_t ullBytes = PictureView::ContiguousSize(space, size.ulWidth, size.ulHeight);
    const BufferPtr pBuffer = ullBytes <= INT32_MAX ? m_pool.Alloc(uint32_t(ullBytes)) : nullptr;
    if (!pBuffer) {
        site.Error("m_pool.GetBuffer failed! size = %d", uint32_t(ullBytes));
        return std::nullopt;
    }
    return PooledPicture{pBuffer, PictureView::Contiguous(space, pBuffer->Data(), size.ulWidth, size.ulHeight),
                         WholeOf(size)};
}

auto CVideoBackgroundExtractor::ConvertVideoFrame2RGBPlanarExpanded16(IVideoFrame* pFrame)
    -> std::optional<PooledPicture>
{
    const TraceSite site = Site(__func__);
    const std::optional<CameraFrame> frame = ReadTurnableFrame(site, pFrame);
    if (!frame)
        return std::nullopt;

    const PictureView& content = frame->content;
    const VideoSize padded{AlignUp(content.ulWidth, kSampleAlignment), AlignUp(content.ulHeight, kSampleAlignment)};
    std::optional<PooledPicture> rgb = TakePicture(site, ColorSpace::kRGBPlanar, padded);
    if (!rgb)
        return std::nullopt;
    memset(rgb->pBuffer->Data(), 0, rgb->pBuffer->Length());
    rgb->content = WholeOf(SizeOf(content));
    if (!m_process.ColorSpaceCvt(content, Crop(rgb->picture, rgb->content))) {
        site.Error("CVideoProcess::%s failed!",
                   CVideoProcess::ColorSpaceCvtName(content.space, ColorSpace::kRGBPlanar).szText);
        return std::nullopt;
    }
    if (frame->ulRotation == 0)
        return rgb;

    std::optional<PooledPicture> upright =
        TakePicture(site, ColorSpace::kRGBPlanar, RotateSize(padded, frame->ulRotation));
    if (!upright)
        return std::nullopt;
    upright->content = RotateRect(rgb->content, frame->ulRotation, padded);
    if (m_process.Rotate_RGBPlanar(frame->ulRotation, rgb->picture, upright->picture))
        return upright;
    site.Error("CVideoProcess::Rotate_RGBPlanar failed!");
    return std::nullopt;
}

std::optional<BackgroundStatInfo> CVideoBackgroundExtractor::Sample(const TraceSite& site, float x, float y,
                                                                    const PooledPicture& rgb)
{
    const PictureView& picture = rgb.picture;
    if (!IsFraction(x) || !IsFraction(y)) {
        site.Info("auto,size=(%u,%u)", picture.ulWidth, picture.ulHeight);
        const auto info = m_process.BackgroundExtraction_AutoCalcStatInfo_RGBPlanar(picture);
        if (!info)
            site.Error("CVideoGltProcess::BackgroundExtraction_AutoCalcStatInfo_RGBPlanar failed!");
        return info;
    }

    const VantuPoint position{PixelAt(x, rgb.content.ulX, rgb.content.ulWidth),
                              PixelAt(y, rgb.content.ulY, rgb.content.ulHeight)};
    site.Info("pos=(%d,%d),size=(%u,%u)", position.x, position.y, picture.ulWidth, picture.ulHeight);
    const auto info = m_process.BackgroundExtraction_CalcStatInfo_RGBPlanar(position, picture);
    if (!info)
        site.Error("CVideoGltProcess::BackgroundExtraction_CalcStatInfo_RGBPlanar failed!");
    return info;
}

RefPtr<IVideoFrame> CVideoBackgroundExtractor::Process(const TraceSite& site, IVideoFrame* pFrame)
{
    const CAutoLock lock(m_cs);
    m_pFrame = RefPtr(pFrame);
    if (!m_bActive)
        return nullptr;

    ApplySettings(site);
    RefPtr<IVideoFrame> pResult = DoProcess_Transform(pFrame);
    if (!pResult)
        site.Error("DoProcess_Transform failed!");
    return pResult;
}

void CVideoBackgroundExtractor::ApplySettings(const TraceSite& site)
{
    if (const auto enable = std::exchange(m_pendingGpuSwitch, std::nullopt)) {
        site.Info("EnableGLT apply bEnable=%d", *enable);
        if (!m_process.BackgroundExtraction_EnableGLT(*enable))
            site.Error("CVideoGltProcess::BackgroundExtraction_EnableGLT failed!");
    }
    if (const auto info = std::exchange(m_pendingStatistics, std::nullopt)) {
        site.Info("InputStatInfo_RGBPlanar apply info=%u,rgb=(%u,%u,%u)", info->ulInfo, info->color.red,
                  info->color.green, info->color.blue);
        if (!m_process.BackgroundExtraction_InputStatInfo_RGBPlanar(*info))
            site.Error("CVideoGltProcess::BackgroundExtraction_InputStatInfo_RGBPlanar failed!");
    }
    if (const auto background = std::exchange(m_pendingBackground, std::nullopt)) {
        site.Info("SelectVirtulBackgroundImage apply");
        if (!m_process.BackgroundExtraction_SelectVirtulBackgroundImage(background->picture))
            site.Error("CVideoGltProcess::BackgroundExtraction_SelectVirtulBackgroundImage_BGRA failed!");
    }
}

RefPtr<IVideoFrame> CVideoBackgroundExtractor::DoProcess_Transform(IVideoFrame* pFrame)
{
    const TraceSite site = Site(__func__);
    const std::optional<CameraFrame> frame = ReadTurnableFrame(site, pFrame);
    if (!frame)
        return nullptr;

    const PictureView content = EvenPart(frame->content);
    const VideoSize size = RotateSize(SizeOf(content), frame->ulRotation);
    const auto result =
        m_frames.Make(site, {vtI420, AlignUp(size.ulWidth, kOutputPitchAlignment), size.ulHeight}, WholeOf(size));
    if (!result)
        return nullptr;

    FillMarginsBlack(result->picture, size);
    if (m_process.BackgroundExtraction_Transform(frame->ulRotation, content, Crop(result->picture, WholeOf(size))))
        return result->pFrame;
    site.Error("CVideoGltProcess::%s failed!", CVideoGltProcess::TransformName(content.space).szText);
    return nullptr;
}

} // namespace vantu
