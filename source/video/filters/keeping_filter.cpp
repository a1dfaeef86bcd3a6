/*
 * Checks each incoming frame, has the derived class redraw it where needed, and delivers the
 * result while holding m_cs. A repeat is answered from m_pKeptFrame if there is one, and OnLock
 * and OnUnlock both drop that frame.
 */
#include "video/filters/keeping_filter.h"

namespace vantu {

KvResult CKeepingFilter::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra)
{
    static constexpr FrameRules kRules{{vtI420, vtYV12, vtBGR24, vtBGR24VFlip}, "unsupported"};
    const TraceSite site = Site(__func__);
    const std::optional<FrameView> frame = CheckFrame(Site("CheckFrame"), pFrame, kRules);
    if (!frame) {
        site.Error("CheckFrame failed!");
        return kInvalidArgument;
    }

    const CAutoLock lock(m_cs);
    const uint32_t ulFlags = ExtraOrDefault(pExtra).ulFlags;
    // Deliveries hold a reference of their own: a consumer may change a setting, which drops the kept frame.
    if ((ulFlags & kFrameRepeated) && m_pKeptFrame) {
        site.Info("deliver buffered frame.");
        m_output.DoDeliverVideo(RefPtr(m_pKeptFrame).Get(), ulTimestamp, pExtra);
        return kOk;
    }

    // Dropped before the redraw, so that after a failure no older picture is left for the next
    // repeat to deliver.
    m_pKeptFrame.Reset();
    const bool bRedraw = NeedsRedrawing(*frame);
    const RefPtr<IVideoFrame> pResult = bRedraw ? Redraw(*frame, ulFlags) : RefPtr(pFrame);
    if (!pResult)
        return kFailed;

    site.Info(bRedraw ? "deliver frame." : "deliver original frame.");
    m_pKeptFrame = pResult;
    // A frame flagged as repeated gets here when nothing was kept, for example after a changed
    // setting. Its picture is newly made, so the flag must not reach the consumer.
    DeliverWithout(kFrameRepeated, pResult.Get(), ulTimestamp, pExtra);
    return kOk;
}

std::nullptr_t CKeepingFilter::StepFailed(const char* szStep) const
{
    Site("ReceiveVideoFrame").Error("%s failed!", szStep);
    return nullptr;
}

void CKeepingFilter::OnLock()
{
    const CAutoLock lock(m_cs);
    m_pKeptFrame.Reset();
}

void CKeepingFilter::OnUnlock()
{
    const CAutoLock lock(m_cs);
    m_pKeptFrame.Reset();
    m_straightener.FreeBuffers();
}

} // namespace vantu
