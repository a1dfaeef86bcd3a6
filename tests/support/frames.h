// Frames to feed in, and an input that keeps what comes out.
#pragma once

#include "core/component.h"
#include "core/frames/frame_check.h"
#include "core/frames/input_guard.h"
#include "core/os/condition_variable.h"

#include <vector>

namespace vantu {

// A whole, upright frame with every byte set to ucFill. It belongs to no pool and counts as no live object.
RefPtr<IVideoFrame> MakeFrame(const VideoFormat& format, uint8_t ucFill = 0);

// Of a frame that is known to be sound.
FrameView ViewOf(const RefPtr<IVideoFrame>& pFrame);

class CFrameCollector : public CComponent<IVideoInput, CVideoInputGuard>
{
public:
    struct Received
    {
        RefPtr<IVideoFrame> pFrame;
        uint32_t ulTimestamp;
        VideoFrameExtraInfo extra;
    };

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;

    // Until that many are held.
    [[nodiscard]] bool WaitFor(size_t nFrames);
    size_t Count() const;
    std::vector<Received> Frames() const;
    // Hands them over and starts again from none.
    std::vector<Received> Take();

private:
    CCriticalSection m_cs;
    CConditionVariable m_cvAdded;
    std::vector<Received> m_received;
};

} // namespace vantu
