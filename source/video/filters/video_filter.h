#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/frames/output.h"

namespace vantu {

// The skeleton of an element with one guarded video input and one video output.
class CVideoFilter : public CComponent<IVideoInput, CVideoInputGuard, CVideoOutputPort>
{
protected:
    explicit CVideoFilter(const char* szClass) : m_szClass(szClass) {}

    TraceSite Site(const char* szOperation) const { return {this, m_szClass, szOperation}; }

    // Traces a null frame.
    bool IsPresent(const IVideoFrame* pFrame) const
    {
        if (!pFrame)
            Site("ReceiveVideoFrame").Error("invalid argument. pFrame is empty!");
        return pFrame != nullptr;
    }

    // Passes on a copy of the extra information without some flags; null stays null.
    void DeliverWithout(uint32_t ulFlags, IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra)
    {
        VideoFrameExtraInfo extra = ExtraOrDefault(pExtra);
        extra.ulFlags &= ~ulFlags;
        m_output.DoDeliverVideo(pFrame, ulTimestamp, pExtra ? &extra : nullptr);
    }

    const char* const m_szClass;
};

} // namespace vantu
