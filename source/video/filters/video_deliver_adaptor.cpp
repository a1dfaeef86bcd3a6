#include "video/filters/video_deliver_adaptor.h"

namespace vantu {

KvResult CVideoDeliverAdaptor::CreateInstance(IKvUnknown** ppOut)
{
    return CreateComponent<CVideoDeliverAdaptor>(ppOut);
}

bool CVideoDeliverAdaptor::DeliverNext()
{
    Parked next;
    {
        const CAutoLock lock(m_thread.Lock());
        if (!m_thread.Wait([this]() VANTU_REQUIRES(m_thread.Lock()) { return bool(m_parked.pFrame); }))
            return false;
        next = std::exchange(m_parked, {});
    }
    m_output.DoDeliverVideo(next.pFrame.Get(), NowMs(), &next.extra);
    return true;
}

} // namespace vantu
