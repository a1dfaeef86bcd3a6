/*
 * Redraws frames whose upright content breaks a size or aspect condition. SetCondition stores the
 * bounds, and TargetSize turns them into the size a frame should get, or nothing if it may stay.
 * NeedsRedrawing and Redraw both ask TargetSize, so they agree as long as the bounds do not change
 * between them. Redraw then converts to I420, turns the picture upright and has DoReshape scale it
 * into a new frame, with black bars where the aspects differ.
 */
#include "video/filters/video_reshaper.h"

#include "video/geometry.h"

namespace vantu {
namespace {

bool IsSet(VideoSize size)
{
    // A single zero side is enough to switch a bound off.
    return size.ulWidth != 0 && size.ulHeight != 0;
}

VideoSize UprightContentSize(const FrameView& frame)
{
    return RotateSize(SizeOf(frame.Content()), frame.ulRotation);
}

// The content with bars on two sides.
VideoSize WidenToAspect(VideoSize content, float fAspect)
{
    // Rounds to the nearest pixel first and then down to even, so 853.33 becomes 853 and then 852.
    const auto roundToEven = [](float fValue) { return EvenDown(uint32_t(TruncateToPixel(fValue + 0.5))); };
    const uint32_t ulWidth = EvenDown(content.ulWidth);
    const uint32_t ulHeight = EvenDown(content.ulHeight);
    // Content that is too narrow keeps its height: 640x480 at 16:9 becomes 852x480. Content that
    // is too wide keeps its width: 1920x800 becomes 1920x1080.
    if (AspectOf(content) < fAspect)
        return {roundToEven(fAspect * float(ulHeight)), ulHeight};
    return {ulWidth, roundToEven(float(ulWidth) / fAspect)};
}

} // namespace

KvResult CVideoReshaper::CreateInstance(IVideoFrameAllocator* pAllocator, IVideoReshaper** ppOut)
{
    return CreateComponent<CVideoReshaper>(ppOut, pAllocator);
}

KvResult CVideoReshaper::SetCondition(uint32_t ulMaxWidth, uint32_t ulMaxHeight, uint32_t ulMinWidth,
                                      uint32_t ulMinHeight)
{
    const TraceSite site = Site(__func__);
    site.Info("ulMaxWidth = %u,ulMaxHeight = %u,ulMinWidth = %u,ulMinHeight = %u.", ulMaxWidth, ulMaxHeight, ulMinWidth,
              ulMinHeight);
    // The maximum rounds down and the minimum up, so the even bounds stay within the requested
    // ones: 1279 becomes 1278 as a maximum, 641 becomes 642 as a minimum.
    const VideoSize maxSize{EvenDown(ulMaxWidth), EvenDown(ulMaxHeight)};
    const VideoSize minSize{EvenUp(ulMinWidth), EvenUp(ulMinHeight)};

    const CAutoLock lock(m_cs);
    if (maxSize == m_maxSize && minSize == m_minSize) {
        site.Info("same condition as before.");
        return kOk;
    }
    m_maxSize = maxSize;
    m_minSize = minSize;
    // A frame kept from before belongs to the old bounds and must not outlive them.
    m_pKeptFrame.Reset();
    site.Info("adjusted. m_ulMaxWidth = %u,m_ulMaxHeight = %u,m_ulMinWidth = %u,m_ulMinHeight = %u.", maxSize.ulWidth,
              maxSize.ulHeight, minSize.ulWidth, minSize.ulHeight);
    return kOk;
}

std::optional<VideoSize> CVideoReshaper::TargetSize(VideoSize content) const
{
    if (!IsSet(m_minSize) && !IsSet(m_maxSize))
        return std::nullopt;
    // One side over the limit is enough, and the whole maximum becomes the target; Redraw adds
    // bars if the aspect differs.
    if (IsSet(m_maxSize) && !Fits(content, m_maxSize))
        return m_maxSize;
    // Both sides must be too small here. Content that is short on one side only goes on to the
    // aspect steps below.
    if (content.ulWidth < m_minSize.ulWidth && content.ulHeight < m_minSize.ulHeight)
        return m_minSize;

    const float fPreferred = AspectOf(IsSet(m_minSize) ? m_minSize : m_maxSize);
    // The exact comparison works for true multiples, as 640x360 and 1280x720 divide to the same
    // float.
    if (AspectOf(content) == fPreferred)
        return std::nullopt;

    // A maximum that is not set counts as 0 here, which makes the minimum the target.
    const VideoSize widened = WidenToAspect(content, fPreferred);
    // With a minimum of 640x480 and a maximum of 1280x720, content of 1280x600 widens to 1280x960,
    // which does not fit, so the maximum is taken. Where the bounds conflict, the minimum wins.
    const VideoSize target = Fits(widened, m_maxSize) ? widened : m_maxSize;
    return Fits(m_minSize, target) ? target : m_minSize;
}

bool CVideoReshaper::NeedsRedrawing(const FrameView& frame) const
{
    return TargetSize(UprightContentSize(frame)).has_value();
}

RefPtr<IVideoFrame> CVideoReshaper::Redraw(const FrameView& frame, uint32_t ulFlags)
{
    const VideoSize content = UprightContentSize(frame);
    // Dereferenced unchecked: NeedsRedrawing must have said yes to this frame, with m_cs held
    // since then.
    const VideoSize target = *TargetSize(content);
    const VideoRegion rgnPicture = FitRectToAspect(WholeOf(target), content);
    const VideoRegion rgn = frame.Content();
    Site("ReceiveVideoFrame")
        .Info("reshape (%u)(%u,%u)(%u,%u,%u,%u) -> (%u,%u)(%u,%u,%u,%u).", frame.ulRotation, frame.format.ulWidth,
              frame.format.ulHeight, rgn.ulX, rgn.ulY, rgn.ulWidth, rgn.ulHeight, target.ulWidth, target.ulHeight,
              rgnPicture.ulX, rgnPicture.ulY, rgnPicture.ulWidth, rgnPicture.ulHeight);

    // Conversion comes first because DoRotate works on I420.
    const auto converted = m_straightener.DoConvert(RegionPicture::Of(frame));
    if (!converted)
        return StepFailed("DoConvert");
    const auto upright = m_straightener.DoRotate(*converted, frame.ulRotation);
    if (!upright)
        return StepFailed("DoRotate");
    const auto pResult = DoReshape(upright->Content(), ulFlags & kFrameSharingContent, target, rgnPicture);
    return pResult ? pResult : StepFailed("DoReshape");
}

RefPtr<IVideoFrame> CVideoReshaper::DoReshape(const PictureView& content, bool bSharing, VideoSize target,
                                              const VideoRegion& rgnPicture)
{
    const auto result = m_frames.Make(Site(__func__), {vtI420, target.ulWidth, target.ulHeight});
    if (!result)
        return nullptr;
    if (rgnPicture != WholeOf(target))
        CVideoHelper::FillBlack_I420(result->picture);

    // I420 has one chroma sample for two pixels each way, hence even lengths. A picture that
    // covers the target loses nothing, since TargetSize yields even sizes.
    const VideoRegion block{rgnPicture.ulX, rgnPicture.ulY, EvenDown(rgnPicture.ulWidth),
                            EvenDown(rgnPicture.ulHeight)};
    // Extremely flat content can vanish: 4000x2 in 1280x720 gets a height of 0.64, which truncates
    // to 0. The black frame then counts as success.
    if (IsEmpty(block))
        return result->pFrame;

    const PictureView dst = Crop(result->picture, block);
    if (bSharing ? m_process.Resample_I420_2_I420_AS(content, dst) : m_process.Resample_I420_2_I420(content, dst))
        return result->pFrame;
    Site(__func__).Error("CVideoProcess::Resample_I420_2_I420%s failed!", bSharing ? "_AS" : "");
    return nullptr;
}

} // namespace vantu
