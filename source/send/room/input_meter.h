/*
 * Turns the arrival times of frames into rates and flags a changed rate or size. Camera and
 * content frames both go through Measure, which counts repeats too; the camera path then keeps a
 * second count without them. The counters carry over from call to call and have no lock, so one
 * thread must do the measuring.
 */
#pragma once

#include "send/common/frame_mailbox.h"
#include "send/common/input_format.h"

namespace vantu {

// Measures the frames that reach a room-system sender, most of which a repeater has made, and traces what changes.
class CInputMeter
{
public:
    struct Reading
    {
        Resolution size;
        float fFps = 0;
        float fActualFps = 0; // without the repeats; camera only
        bool bNewFps = false;
        bool bNewActualFps = false;
        bool bNewSize = false;
    };

    Reading MeasureCamera(const TraceSite& site, const PendingFrame& frame, uint32_t ulNow)
    {
        const float fStatedFps = frame.StatedRate();
        Reading reading = Measure(site, frame, fStatedFps, ulNow);
        // A repeat does not tick this counter, but the rate below is still read for it.
        if (!frame.IsRepeat())
            m_newFrames.Tick(ulNow);
        reading.fActualFps = RateOr(m_newFrames.GetRate(ulNow), fStatedFps);
        // Has a CInputFormat of its own, so that the two rates are not compared with each other.
        reading.bNewActualFps = m_actualFormat.UpdateRate(site, reading.fActualFps, "fps2");
        return reading;
    }

    Reading MeasureContent(const TraceSite& site, const PendingFrame& frame, uint32_t ulNow)
    {
        return Measure(site, frame, kAssumedContentFps, ulNow);
    }

private:
    static constexpr float kAssumedContentFps = 5;

    Reading Measure(const TraceSite& site, const PendingFrame& frame, float fAssumedFps, uint32_t ulNow)
    {
        Reading reading{SizeOf(frame.view.Content()), RateOr(m_allFrames.Update(ulNow), fAssumedFps)};
        reading.bNewFps = m_format.UpdateRate(site, reading.fFps);
        reading.bNewSize = m_format.UpdateSize(site, reading.size);
        return reading;
    }

    CFrameRateCounter m_allFrames;
    CFrameRateCounter m_newFrames;
    CInputFormat m_format;
    CInputFormat m_actualFormat;
};

} // namespace vantu
