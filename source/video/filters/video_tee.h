#pragma once

#include "vantu/video_filters.h"
#include "video/tee.h"

namespace vantu {

// Every output sees the same frame object.
class CVideoTee final : public CTee<IVideoTeeOutput, IVideoInput, IVideoInputGuard, IVideoInputQuery>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IKvUnknown** ppOut) { return CreateComponent<CVideoTee>(ppOut); }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override
    {
        // The outputs' results are ignored.
        return ForEachOutput([&](IVideoInput& output) { (void)output.ReceiveVideoFrame(pFrame, ulTimestamp, pExtra); });
    }
};

} // namespace vantu
