/*
 * Mixes a background, the layers of the input ports and blended pictures into one I420 frame at a
 * set rate. Tick waits for its turn, calls DoMix if anything was marked as changed, and otherwise
 * delivers the last mix again, flagged as repeated. DoMix holds m_csScene, so background and
 * pictures stay put while it draws, whereas the layers come from a snapshot. SetBackground has to
 * come first: without a background neither AddPicture nor a mix succeeds.
 */
#include "video/mixer/video_mixer.h"

#include "video/geometry.h"
#include "video/mixer/video_mixer_input_port.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr float kDefaultFrameRate = 25;

bool IsValidSpan(int32_t lStart, int32_t lEnd, uint32_t ulExtent)
{
    // The signs are checked before the casts, which would turn negative values into huge ones. The
    // combined value is odd as soon as either end is odd.
    return lStart >= 0 && lEnd >= lStart && uint32_t(lStart) <= ulExtent && uint32_t(lEnd - lStart) <= ulExtent &&
           (lStart | lEnd) % 2 == 0;
}

VideoRegion RoundDownToEven(const VideoRegion& region)
{
    return {EvenDown(region.ulX), EvenDown(region.ulY), EvenDown(region.ulWidth), EvenDown(region.ulHeight)};
}

VideoRegion RegionOf(const MixerInputPortDesc& desc)
{
    return {uint32_t(desc.lLeft), uint32_t(desc.lTop), uint32_t(desc.lRight - desc.lLeft),
            uint32_t(desc.lBottom - desc.lTop)};
}

// What drawing into a region touches of an area that starts at an even corner. It is even too, or empty.
VideoRegion DrawnPart(const VideoRegion& region, const VideoRegion& area)
{
    const auto [x, y, w, h] = RoundDownToEven(region);
    // In a 250x120 canvas, region (101,51,201,101) is first rounded to (100,50,200,100) and then
    // cut to (100,50,150,70).
    const uint32_t ulLeft = std::max(x, area.ulX);
    const uint32_t ulTop = std::max(y, area.ulY);
    // If the canvas has an odd width, its last column is left out here and so stays with the
    // background.
    const uint32_t ulRight = std::min(x + w, EvenDown(area.ulX + area.ulWidth));
    const uint32_t ulBottom = std::min(y + h, EvenDown(area.ulY + area.ulHeight));
    return ulLeft < ulRight && ulTop < ulBottom ? VideoRegion{ulLeft, ulTop, ulRight - ulLeft, ulBottom - ulTop}
                                                : VideoRegion{};
}

void FillBlack(const VideoRegion& region, const PictureView& canvas)
{
    CVideoHelper::FillBlack_I420(Crop(canvas, DrawnPart(region, WholeOf(SizeOf(canvas)))));
}

// Layers are opaque, and copying the background beneath them would be a third of the work of a full gallery.
void CopyUncovered(const VideoRegion& area, std::span<const MixerLayer> layers, const PictureView& src,
                   const PictureView& dst)
{
    if (IsEmpty(area))
        return;

    // Finds the first layer that touches the area, splits what is left around it into four strips
    // and repeats this for each strip with the later layers. A layer at (320,180,640,360) in
    // 1280x720 leaves strips of 1280x180, 320x360, 320x360 and 1280x180. The layer's own part is
    // not written at all, so DrawLayer has to cover it completely.
    for (; !layers.empty(); layers = layers.subspan(1)) {
        const auto [x, y, w, h] = DrawnPart(RegionOf(layers.front().desc), area);
        // Testing the width is enough, since DrawnPart returns all zeros when nothing is touched.
        if (w == 0)
            continue;
        const VideoRegion above{area.ulX, area.ulY, area.ulWidth, y - area.ulY};
        const VideoRegion left{area.ulX, y, x - area.ulX, h};
        const VideoRegion right{x + w, y, area.ulX + area.ulWidth - x - w, h};
        const VideoRegion below{area.ulX, y + h, area.ulWidth, area.ulY + area.ulHeight - y - h};
        for (const VideoRegion& rest : {above, left, right, below})
            CopyUncovered(rest, layers.subspan(1), src, dst);
        return;
    }
    CVideoHelper::Copy_I420(Crop(src, area), Crop(dst, area));
}

// How much of a source's even extent lands in the visible part of its target.
uint32_t SourceShare(uint32_t ulSource, uint32_t ulVisible, uint32_t ulTarget)
{
    // The product is formed in 64 bits so that it cannot overflow. At least 2 pixels remain, the
    // smallest even extent: 16 source pixels with 2 of 640 visible would otherwise give 0. The
    // target must not be zero.
    return std::max(EvenUp(uint32_t(uint64_t{ulSource} * ulVisible / ulTarget)), 2U);
}

} // namespace

KvResult CVideoMixer::CreateInstance(IVideoFrameAllocator* pAllocator, IVideoMixer** ppOut)
{
    return CreateComponent<CVideoMixer>(ppOut, pAllocator);
}

CVideoMixer::~CVideoMixer()
{
    // Ports share ownership of the layers, so one that is left over stays usable; it is only
    // reported.
    if (!m_pLayers->IsEmpty())
        Site("Uninit").Error("SOME INPUTPORT NOT BE DESTROYED!");
}

bool CVideoMixer::Init(IVideoFrameAllocator* pAllocator)
{
    m_thread.SetRate(kDefaultFrameRate);
    return m_frames.InitAligned(Site(__func__), pAllocator);
}

KvResult CVideoMixer::AddPicture(uint32_t ulId, const MixerPicDesc* pPicDesc)
{
    const CAutoLock lock(m_csScene);
    // Must pass before pPicDesc is dereferenced below.
    if (!m_pictures.Check(ulId, pPicDesc))
        return kInvalidArgument;

    const TraceSite site = Site(__func__);
    const MixerPicDesc& desc = *pPicDesc;
    // The background's size is the limit for the spans checked next.
    if (!m_pbgData) {
        site.Error("background not set!");
        return kFailed;
    }
    if (!IsValidSpan(desc.lLeft, desc.lRight, m_bgSize.ulWidth) ||
        !IsValidSpan(desc.lTop, desc.lBottom, m_bgSize.ulHeight)) {
        site.Error(
            "invalid argument. pPicDesc->lLeft = %d,pPicDesc->lTop = %d,pPicDesc->lRight = %d,pPicDesc->lBottom = %d.",
            desc.lLeft, desc.lTop, desc.lRight, desc.lBottom);
        return kInvalidArgument;
    }

    site.Info(" ulId = %u,data = 0x%p,width = %u,height = %u,(%d,%d,%d,%d).", ulId,
              static_cast<const void*>(desc.pPicData), desc.ulPicWidth, desc.ulPicHeight, desc.lLeft, desc.lTop,
              desc.lRight, desc.lBottom);
    m_pictures.Add(ulId, desc);
    m_pLayers->MarkChanged();
    return kOk;
}

KvResult CVideoMixer::DelPicture(uint32_t ulId)
{
    const CAutoLock lock(m_csScene);
    // Deleting an id that is not there also returns kOk, but causes no new mix.
    if (m_pictures.Delete(ulId))
        m_pLayers->MarkChanged();
    return kOk;
}

KvResult CVideoMixer::GetPicture(uint32_t ulId, MixerPicDesc* pPicDesc)
{
    const CAutoLock lock(m_csScene);
    return m_pictures.Get(ulId, pPicDesc);
}

KvResult CVideoMixer::SetBackground(const uint8_t* pbgData, uint32_t ulbgWidth, uint32_t ulbgHeight)
{
    const TraceSite site = Site(__func__);
    site.Info("pbgData = 0x%p,ulbgWidth = %u,ulbgHeight = %u.", static_cast<const void*>(pbgData), ulbgWidth,
              ulbgHeight);

    const CAutoLock lock(m_csScene);
    // Neither side may shrink, so the spans that AddPicture accepted need no second check. Going
    // from 1280x720 to 1920x700 is refused.
    if (m_pbgData && !Fits(m_bgSize, {ulbgWidth, ulbgHeight})) {
        site.Error("background size can not be smaller than the previous! (%u,%u)->(%u,%u)", m_bgSize.ulWidth,
                   m_bgSize.ulHeight, ulbgWidth, ulbgHeight);
        return kInvalidArgument;
    }
    // No pixels are copied here. GetBGFrame reads through this pointer for each new mix, so the
    // memory must stay valid until another background replaces it.
    m_pbgData = pbgData;
    m_bgSize = {ulbgWidth, ulbgHeight};
    m_pLayers->MarkChanged();
    return kOk;
}

KvResult CVideoMixer::SetFrameRate(uint32_t ulFramePerSec)
{
    Site(__func__).Info("ulFramePerSec = %u.", ulFramePerSec);
    m_thread.SetRate(float(ulFramePerSec));
    return kOk;
}

KvResult CVideoMixer::CreateInputPort(IVideoMixerInputPort** ppInputPort)
{
    return ppInputPort ? InitComponent(new (std::nothrow) CVideoMixerInputPort(m_pLayers), ppInputPort)
                       : kInvalidArgument;
}

bool CVideoMixer::Tick()
{
    // The lock lasts for this if statement only, so mixing and delivery below run without it.
    if (const CAutoLock lock(m_thread.Lock()); !m_thread.Wait()) {
        // A restart begins with a new mix.
        m_pLastMix.Reset();
        m_pLayers->MarkChanged();
        return false;
    }

    // The flag is taken before the scene is read. A change that arrives in between is drawn now
    // and once more on the next tick, but never lost.
    const bool bChanged = m_pLayers->TakeChanged();
    if (bChanged) {
        m_pLastMix.Reset(); // First, so that the new mix can take the same buffer.
        m_pLastMix = DoMix();
        if (!m_pLastMix)
            Site("Thread_Working").Error("DoMix failed!");
    }
    // After a failed mix there is nothing to repeat, so delivery pauses until a later change leads
    // to a mix that succeeds.
    if (m_pLastMix) {
        const VideoFrameExtraInfo extra{m_thread.Rate(), bChanged ? 0 : kFrameRepeated};
        m_output.DoDeliverVideo(m_pLastMix.Get(), m_thread.StampDelivery(!bChanged), &extra);
    }
    return true;
}

RefPtr<IVideoFrame> CVideoMixer::DoMix()
{
    const CAutoLock lock(m_csScene);
    // The background copy and the drawing loop must use this same list, because the copy leaves
    // out exactly the parts that these layers will draw.
    const std::vector<MixerLayer> layers = m_pLayers->Shown();
    const std::optional<BlankFrame> mix = GetBGFrame(layers);
    if (!mix) {
        Site(__func__).Error("GetBGFrame failed!");
        return nullptr;
    }
    for (const MixerLayer& layer : layers) {
        // One failed layer discards the whole mix, as its part of the new frame was never written.
        if (!DrawLayer(layer, mix->picture))
            return nullptr;
    }

    const auto place = [](const MixerPicDesc& desc) {
        return VantuRect{desc.lLeft, desc.lTop, desc.lRight - desc.lLeft, desc.lBottom - desc.lTop};
    };
    // Blending comes last, which puts the pictures above the layers.
    if (m_pictures.DoBlend(m_process, mix->picture, place))
        return mix->pFrame;
    Site(__func__).Error("DoBlend failed!");
    return nullptr;
}

std::optional<BlankFrame> CVideoMixer::GetBGFrame(std::span<const MixerLayer> layers)
{
    if (!m_pbgData) {
        Site(__func__).Error("NULL == m_pbgData!");
        return std::nullopt;
    }
    const VideoFormat format{vtI420, m_bgSize.ulWidth, m_bgSize.ulHeight};
    std::optional<BlankFrame> frame = m_frames.Make(Site(__func__), format);
    if (frame)
        CopyUncovered(WholeOf(m_bgSize), layers, *PictureOf(format, m_pbgData), frame->picture);
    return frame;
}

bool CVideoMixer::DrawLayer(const MixerLayer& layer, const PictureView& canvas)
{
    const TraceSite site = Site("DoMix");
    const VideoRegion wrap = RegionOf(layer.desc);
    const std::optional<FrameView> frame = layer.pFrame ? ReadFrame(site, layer.pFrame.Get()) : std::nullopt;
    // A port that has no readable frame shows as a black box and does not fail the mix.
    if (!frame) {
        FillBlack(wrap, canvas);
        return true;
    }

    // There is no DoConvert before this, so the frame is expected to be I420 already. The result
    // may lie in a buffer that the next layer reuses, so it is drawn before this method returns.
    const auto upright = m_straightener.DoRotate(RegionPicture::Of(*frame), frame->ulRotation);
    if (!upright) {
        site.Error("DoRotate failed!");
        return false;
    }
    const PictureView content = upright->Content();
    const VideoRegion fitted = FitRectToAspect(wrap, SizeOf(content));
    site.Info("frame=(%u,%u),rgnWrap=(%u,%u,%u,%u),rgnFrame=(%u,%u,%u,%u)", content.ulWidth, content.ulHeight, wrap.ulX,
              wrap.ulY, wrap.ulWidth, wrap.ulHeight, fitted.ulX, fitted.ulY, fitted.ulWidth, fitted.ulHeight);
    // Fills the whole box, since CopyUncovered left it unwritten. Square content in a 640x360 box
    // covers 360x360 at x = 140 and needs bars on both sides.
    if (fitted != wrap)
        FillBlack(wrap, canvas);

    const VideoRegion target = RoundDownToEven(fitted);
    // The target can reach beyond the right or bottom edge of the canvas, and only the part inside
    // can be written.
    const VideoRegion visible = DrawnPart(target, WholeOf(SizeOf(canvas)));
    if (IsEmpty(visible))
        return true;
    // Cuts the source in the same proportion as the target, so that clipping does not change the
    // scale. If 300 of 400 target columns are visible, the left 480 of 640 source columns are
    // used.
    const PictureView src = content.Crop(0, 0, SourceShare(content.ulWidth, visible.ulWidth, target.ulWidth),
                                         SourceShare(content.ulHeight, visible.ulHeight, target.ulHeight));
    if (m_process.Resample_I420_2_I420(src, Crop(canvas, visible)))
        return true;
    site.Error("CVideoProcess::Resample_I420_2_I420 failed!");
    return false;
}

} // namespace vantu
