#include "video/filters/video_effector.h"

#include "video/geometry.h"

namespace vantu {
namespace {

VantuRect Place(const EffectorPicDesc& desc, VideoSize canvas)
{
    const auto edge = [](float fFraction, uint32_t ulExtent) {
        return TruncateToPixel(fFraction * float(ulExtent) + 0.5) & ~1;
    };
    const int32_t lLeft = edge(desc.fLeft, canvas.ulWidth);
    const int32_t lTop = edge(desc.fTop, canvas.ulHeight);
    return {lLeft, lTop, edge(desc.fRight, canvas.ulWidth) - lLeft, edge(desc.fBottom, canvas.ulHeight) - lTop};
}

} // namespace

KvResult CVideoEffector::CreateInstance(IVideoFrameAllocator* pAllocator, IVideoEffector** ppOut)
{
    return CreateComponent<CVideoEffector>(ppOut, pAllocator);
}

KvResult CVideoEffector::AddPicture(uint32_t ulId, const EffectorPicDesc* pPicDesc)
{
    const CAutoLock lock(m_cs);
    if (!m_pictures.Check(ulId, pPicDesc))
        return kInvalidArgument;
    const EffectorPicDesc& desc = *pPicDesc;
    Site(__func__).Info(" ulId = %u,data = 0x%p,width = %u,height = %u,(%f,%f,%f,%f).", ulId,
                        static_cast<const void*>(desc.pPicData), desc.ulPicWidth, desc.ulPicHeight, desc.fLeft,
                        desc.fTop, desc.fRight, desc.fBottom);
    m_pictures.Add(ulId, desc);
    m_pKeptFrame.Reset();
    return kOk;
}

KvResult CVideoEffector::DelPicture(uint32_t ulId)
{
    const CAutoLock lock(m_cs);
    if (m_pictures.Delete(ulId))
        m_pKeptFrame.Reset();
    return kOk;
}

KvResult CVideoEffector::GetPicture(uint32_t ulId, EffectorPicDesc* pPicDesc)
{
    const CAutoLock lock(m_cs);
    return m_pictures.Get(ulId, pPicDesc);
}

RefPtr<IVideoFrame> CVideoEffector::Redraw(const FrameView& frame, uint32_t)
{
    const auto source = m_straightener.DoConvert(RegionPicture::Of(frame));
    if (!source)
        return StepFailed("DoConvert");

    const VideoSize size = CFrameStraightener::UprightSize(*source, frame.ulRotation);
    const VideoRegion region = CFrameStraightener::UprightRegion(*source, frame.ulRotation);
    const auto result = m_frames.Make(Site("DoRotate"), {vtI420, size.ulWidth, size.ulHeight}, region);
    if (!result || !m_straightener.RotateInto(*source, frame.ulRotation, result->picture))
        return StepFailed("DoRotate");

    const auto place = [&region](const EffectorPicDesc& desc) { return Place(desc, SizeOf(region)); };
    if (!m_pictures.DoBlend(m_process, Crop(result->picture, region), place))
        return StepFailed("DoBlend");
    return result->pFrame;
}

} // namespace vantu
