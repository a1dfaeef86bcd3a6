#include "video/filters/video_repeater.h"

namespace vantu {

KvResult CVideoRepeater::CreateInstance(IVideoRepeater** ppOut)
{
    return CreateComponent<CVideoRepeater>(ppOut);
}

KvResult CVideoRepeater::SetFrameRate(uint32_t ulFramePerSec)
{
    Site(__func__).Info("ulFramePerSec = %u.", ulFramePerSec);
    m_thread.SetRate(float(ulFramePerSec), CPacedThread::Effect::kAtOnce);
    return kOk;
}

bool CVideoRepeater::DeliverNext()
{
    bool bRepeat = true;
    {
        const CAutoLock lock(m_thread.Lock());
        if (!m_thread.Wait())
            return false;
        if (m_parked.pFrame) {
            m_current = std::exchange(m_parked, {});
            bRepeat = false;
        }
    }

    if (m_current.pFrame) {
        m_output.DoDeliverVideo(m_current.pFrame.Get(), m_thread.StampDelivery(bRepeat), &m_current.extra);
        m_current.extra.ulFlags |= kFrameRepeated;
    }
    return true;
}

} // namespace vantu
