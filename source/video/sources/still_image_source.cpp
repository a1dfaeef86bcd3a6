#include "video/sources/still_image_source.h"

#include "video/frame_maker.h"

#include <string.h>

namespace vantu {
namespace {

constexpr float kMaxFrameRate = 30;
constexpr VideoTypeSet kTypes{vtI420, vtYV12, vtYUY2, vtUYVY, vtBGR24, vtBGR24VFlip, vtRGB24, vtRGB24VFlip};

bool CheckType(const TraceSite& site, const VideoFormat& fmt)
{
    if (!kTypes.Contains(fmt.videotype)) {
        site.Error("invalid argument. unknown videotype %d.", fmt.videotype);
        return false;
    }
    const PixelLayout& layout = *LayoutOf(fmt.videotype);
    if (fmt.ulWidth % layout.AlignX() == 0 && fmt.ulHeight % layout.AlignY() == 0)
        return true;
    site.Error("invalid argument. the size of yuv(%s) data is not expected. pFmt->ulWidth = %d,pFmt->ulHeight = %d.",
               layout.ulPlanes > 1 ? "I420 YV12" : "YUY2 UYVY", fmt.ulWidth, fmt.ulHeight);
    return false;
}

bool CheckArguments(const TraceSite& site, const uint8_t* pImageData, const VideoFormat* pFmt,
                    const VideoRegion* pRegion, float fFramesPerSecond)
{
    if (!pImageData)
        site.Error("invalid argument. NULL == pImageData.");
    else if (!pFmt)
        site.Error("invalid argument. NULL == pFmt.");
    else if (pFmt->ulWidth == 0 || pFmt->ulHeight == 0)
        site.Error("invalid argument. pFmt->ulWidth = %u,pFmt->ulHeight = %u.", pFmt->ulWidth, pFmt->ulHeight);
    else if (!(fFramesPerSecond >= 0 && fFramesPerSecond <= kMaxFrameRate))
        site.Error("invalid argument. fFramesPerSecond < 0.0 || fFramesPerSecond > 30.0,fFramesPerSecond = %f",
                   fFramesPerSecond);
    else if (pRegion && !LiesInside(*pRegion, pFmt->ulWidth, pFmt->ulHeight))
        site.Error("invalid argument. pFmt->ulWidth = %u,pFmt->ulHeight = %u,rgn = (%u,%u)(%u,%u).", pFmt->ulWidth,
                   pFmt->ulHeight, pRegion->ulX, pRegion->ulY, pRegion->ulWidth, pRegion->ulHeight);
    else
        return CheckType(site, *pFmt);
    return false;
}

} // namespace

KvResult CStillImageSource::CreateInstance(const uint8_t* pImageData, const VideoFormat* pFmt,
                                           const VideoRegion* pRegion, float fFramesPerSecond, bool bSharingContent,
                                           IVideoFrameAllocator* pAllocator, IStillImageSource** ppOut)
{
    return CreateComponent<CStillImageSource>(ppOut, pImageData, pFmt, pRegion, fFramesPerSecond, bSharingContent,
                                              pAllocator);
}

bool CStillImageSource::Init(const uint8_t* pImageData, const VideoFormat* pFmt, const VideoRegion* pRegion,
                             float fFramesPerSecond, bool bSharingContent, IVideoFrameAllocator* pAllocator)
{
    const TraceSite site{this, kClass, __func__};
    CFrameMaker frames(CFrameMaker::Wording::kBorrowedAllocator);
    if (!frames.Init(site, pAllocator) || !CheckArguments(site, pImageData, pFmt, pRegion, fFramesPerSecond))
        return false;

    const auto frame = frames.Make(site, *pFmt, pRegion ? *pRegion : VideoRegion{0, 0, pFmt->ulWidth, pFmt->ulHeight});
    if (!frame)
        return false;
    uint8_t* pData = nullptr;
    (void)frame->pFrame->GetDataPointer(&pData); // it fails only for a null pointer
    memcpy(pData, pImageData, size_t(PictureSize(*pFmt)));

    m_pFrame = frame->pFrame;
    m_extra = {fFramesPerSecond, bSharingContent ? kFrameSharingContent : 0};
    m_thread.SetRate(fFramesPerSecond);
    return true;
}

KvResult CStillImageSource::OneShot()
{
    const uint32_t ulNow = NowMs();
    TraceObj(kTraceInfo, this, "CStillImageSource::OneShot().");
    TraceObj(kTraceInfo, this, "CStillImageSource::OneShot() CVideoOutput::DoDeliverVideo now = %u.", ulNow);
    m_output.DoDeliverVideo(m_pFrame.Get(), ulNow, &m_extra);
    return kOk;
}

bool CStillImageSource::Tick()
{
    if (const CAutoLock lock(m_thread.Lock()); !m_thread.Wait())
        return false;

    VideoFrameExtraInfo extra = m_extra;
    if (std::exchange(m_bTicked, true))
        extra.ulFlags |= kFrameRepeated;
    m_output.DoDeliverVideo(m_pFrame.Get(), m_thread.StampDelivery(false), &extra);
    return true;
}

} // namespace vantu
