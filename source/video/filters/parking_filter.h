#pragma once

#include "video/filters/video_filter.h"
#include "video/paced_thread.h"

namespace vantu {

// The body of the repeater and the deliver adaptor. The producer only parks its newest frame; a thread of the filter's
// own delivers it, so a slow consumer costs frames but never stalls the producer.
class CParkingFilter : public CVideoFilter
{
public:
    [[nodiscard]] bool Init() { return m_thread.Create(__func__); }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) final;

protected:
    struct Parked
    {
        RefPtr<IVideoFrame> pFrame;
        VideoFrameExtraInfo extra;
    };

    explicit CParkingFilter(const char* szClass) : CVideoFilter(szClass) {}

    // The thread's step.
    [[nodiscard]] virtual bool DeliverNext() = 0;

    CPacedThread m_thread{this, m_szClass, [this] { return DeliverNext(); }}; // Its lock guards the other members.
    Parked m_parked VANTU_GUARDED_BY(m_thread.Lock());

private:
    void OnLock() final;
    void OnFinalRelease() final { m_thread.Join(); }

    bool m_bNewProducer VANTU_GUARDED_BY(m_thread.Lock()) = false;
};

} // namespace vantu
