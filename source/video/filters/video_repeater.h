#pragma once

#include "vantu/video_filters.h"
#include "video/filters/parking_filter.h"

namespace vantu {

class CVideoRepeater final : public CImplements<CParkingFilter, IVideoRepeater>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoRepeater** ppOut);
    CVideoRepeater() : CImplements("CVideoRepeater") {}

    KvResult SetFrameRate(uint32_t ulFramePerSec) override;

private:
    [[nodiscard]] bool DeliverNext() override;

    Parked m_current; // The thread's own.
};

} // namespace vantu
