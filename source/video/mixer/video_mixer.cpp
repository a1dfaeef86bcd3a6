#include "video/mixer/video_mixer.h"

#include "video/geometry.h"
#include "video/mixer/video_mixer_input_port.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr float kDefaultFrameRate = 25;

bool IsValidSpan(int32_t lStart, int32_t lEnd, uint32_t ulExtent)
{
    return lStart >= 0 && lEnd >= lStart && uint32_t(lStart) <= ulExtent && uint32_t(lEnd - lStart) <= ulExtent &&
           (lStart | lEnd) % 2 == 0;
}

VideoRegion RoundDownToEven(const VideoRegion& region)
{
    return {EvenDown(region.ulX), EvenDown(region.ulY), EvenDown(region.ulWidth), EvenDown(region.ulHeight)};
}

// The part of an even region that lies on the canvas. Regions overhang only to the right and at the bottom.
std::optional<PictureView> VisiblePart(const VideoRegion& region, const PictureView& canvas)
{
    const auto visible = [](uint32_t ulStart, uint32_t ulExtent, uint32_t ulLimit) {
        return ulStart < ulLimit ? EvenDown(std::min(ulExtent, ulLimit - ulStart)) : 0;
    };
    const VideoRegion part{region.ulX, region.ulY, visible(region.ulX, region.ulWidth, canvas.ulWidth),
                           visible(region.ulY, region.ulHeight, canvas.ulHeight)};
    return IsEmpty(part) ? std::nullopt : std::optional(Crop(canvas, part));
}

void FillBlack(const VideoRegion& region, const PictureView& canvas)
{
    if (const auto part = VisiblePart(RoundDownToEven(region), canvas))
        CVideoHelper::FillBlack_I420(*part);
}

// How much of a source's even extent lands in the visible part of its target.
uint32_t SourceShare(uint32_t ulSource, uint32_t ulVisible, uint32_t ulTarget)
{
    return std::max(EvenUp(uint32_t(uint64_t{ulSource} * ulVisible / ulTarget)), 2U);
}

} // namespace

KvResult CVideoMixer::CreateInstance(IVideoFrameAllocator* pAllocator, IVideoMixer** ppOut)
{
    return CreateComponent<CVideoMixer>(ppOut, pAllocator);
}

CVideoMixer::~CVideoMixer()
{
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
    if (!m_pictures.Check(ulId, pPicDesc))
        return kInvalidArgument;

    const TraceSite site = Site(__func__);
    const MixerPicDesc& desc = *pPicDesc;
    const CAutoLock lock(m_csScene);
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
    if (m_pbgData && !Fits(m_bgSize, {ulbgWidth, ulbgHeight})) {
        site.Error("background size can not be smaller than the previous! (%u,%u)->(%u,%u)", m_bgSize.ulWidth,
                   m_bgSize.ulHeight, ulbgWidth, ulbgHeight);
        return kInvalidArgument;
    }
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
    if (const CAutoLock lock(m_thread.Lock()); !m_thread.Wait()) {
        // A restart begins with a new mix.
        m_pLastMix.Reset();
        m_pLayers->MarkChanged();
        return false;
    }

    const bool bChanged = m_pLayers->TakeChanged();
    if (bChanged) {
        m_pLastMix.Reset(); // First, so that the new mix can take the same buffer.
        m_pLastMix = DoMix();
        if (!m_pLastMix)
            Site("Thread_Working").Error("DoMix failed!");
    }
    if (m_pLastMix) {
        const VideoFrameExtraInfo extra{m_thread.Rate(), bChanged ? 0 : kFrameRepeated};
        m_output.DoDeliverVideo(m_pLastMix.Get(), m_thread.StampDelivery(!bChanged), &extra);
    }
    return true;
}

RefPtr<IVideoFrame> CVideoMixer::DoMix()
{
    const CAutoLock lock(m_csScene);
    const std::optional<BlankFrame> mix = GetBGFrame();
    if (!mix) {
        Site(__func__).Error("GetBGFrame failed!");
        return nullptr;
    }
    if (!DrawLayers(mix->picture))
        return nullptr;

    const auto place = [](const MixerPicDesc& desc) {
        return VantuRect{desc.lLeft, desc.lTop, desc.lRight - desc.lLeft, desc.lBottom - desc.lTop};
    };
    if (m_pictures.DoBlend(m_process, mix->picture, place))
        return mix->pFrame;
    Site(__func__).Error("DoBlend failed!");
    return nullptr;
}

std::optional<BlankFrame> CVideoMixer::GetBGFrame()
{
    if (!m_pbgData) {
        Site(__func__).Error("NULL == m_pbgData!");
        return std::nullopt;
    }
    const VideoFormat format{vtI420, m_bgSize.ulWidth, m_bgSize.ulHeight};
    std::optional<BlankFrame> frame = m_frames.Make(Site(__func__), format);
    if (frame)
        CVideoHelper::Copy_I420(*PictureOf(format, m_pbgData), frame->picture);
    return frame;
}

bool CVideoMixer::DrawLayers(const PictureView& canvas)
{
    m_pLayers->Snapshot(m_shown);
    const bool bDrawn =
        std::all_of(m_shown.begin(), m_shown.end(), [&](const MixerLayer& layer) { return DrawLayer(layer, canvas); });
    m_shown.clear();
    return bDrawn;
}

bool CVideoMixer::DrawLayer(const MixerLayer& layer, const PictureView& canvas)
{
    const TraceSite site = Site("DoMix");
    const MixerInputPortDesc& desc = layer.desc;
    const VideoRegion wrap{uint32_t(desc.lLeft), uint32_t(desc.lTop), uint32_t(desc.lRight - desc.lLeft),
                           uint32_t(desc.lBottom - desc.lTop)};
    const std::optional<FrameView> frame = layer.pFrame ? ReadFrame(site, layer.pFrame.Get()) : std::nullopt;
    if (!frame) {
        FillBlack(wrap, canvas);
        return true;
    }

    const auto upright = m_straightener.DoRotate(RegionPicture::Of(*frame), frame->ulRotation);
    if (!upright) {
        site.Error("DoRotate failed!");
        return false;
    }
    const PictureView content = upright->Content();
    const VideoRegion fitted = FitRectToAspect(wrap, SizeOf(content));
    site.Info("frame=(%u,%u),rgnWrap=(%u,%u,%u,%u),rgnFrame=(%u,%u,%u,%u)", content.ulWidth, content.ulHeight, wrap.ulX,
              wrap.ulY, wrap.ulWidth, wrap.ulHeight, fitted.ulX, fitted.ulY, fitted.ulWidth, fitted.ulHeight);
    if (fitted != wrap)
        FillBlack(wrap, canvas);

    const VideoRegion target = RoundDownToEven(fitted);
    const std::optional<PictureView> dst = VisiblePart(target, canvas);
    if (!dst)
        return true;
    const PictureView src = content.Crop(0, 0, SourceShare(content.ulWidth, dst->ulWidth, target.ulWidth),
                                         SourceShare(content.ulHeight, dst->ulHeight, target.ulHeight));
    if (m_process.Resample_I420_2_I420(src, *dst))
        return true;
    site.Error("CVideoProcess::Resample_I420_2_I420 failed!");
    return false;
}

} // namespace vantu
