/*
 * Parks the newest frame with its adjusted extra data and wakes the thread that delivers it; a
 * frame still parked is replaced.
 */
#include "video/filters/parking_filter.h"

namespace vantu {

KvResult CParkingFilter::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t, const VideoFrameExtraInfo* pExtra)
{
    if (!IsPresent(pFrame))
        return kInvalidArgument;

    const CAutoLock lock(m_thread.Lock());
    if (m_parked.pFrame)
        Site(__func__).Info("drop 1 frame.");

    VideoFrameExtraInfo extra = ExtraOrDefault(pExtra);
    if (const float fOwnRate = m_thread.Rate(); fOwnRate != 0)
        extra.fFrameRate = fOwnRate;

    // A repeat of a picture that the consumer has never seen is news to it.
    const bool bDropsNews = m_parked.pFrame && !(m_parked.extra.ulFlags & kFrameRepeated);
    // The exchange stands first so that || cannot skip it and the mark is cleared each time. If
    // new frame A is still parked when its repeat arrives, bDropsNews is true and the repeat goes
    // out as new.
    if (std::exchange(m_bNewProducer, false) || bDropsNews)
        extra.ulFlags &= ~kFrameRepeated;

    m_parked = {RefPtr(pFrame), extra};
    m_thread.Wake();
    return kOk;
}

void CParkingFilter::OnLock()
{
    const CAutoLock lock(m_thread.Lock());
    m_bNewProducer = true;
}

} // namespace vantu
