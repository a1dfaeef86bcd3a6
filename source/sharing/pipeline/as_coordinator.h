#pragma once

#include "core/memory/aligned_mem.h"
#include "sharing/pipeline/as_filter.h"
#include "video/video_process.h"

namespace vantu {

// Crops, and if need be scales, I420 frames that are larger than its consumer accepts. A frame that it cannot reduce
// goes on as it came. It works under the output's lock.
class CASCoordinator final : public CASFilter<CASOutputPort>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IKvUnknown** ppOut);
    CASCoordinator() : CASFilter("CASCoordinator") {}

private:
    static constexpr uint32_t kAlignment = 16;

    [[nodiscard]] KvResult OnCursor(const TraceSite& site, const ASCursor& cursor) override;
    [[nodiscard]] KvResult OnFrame(const TraceSite& site, const ASFrame& frame) override;
    // Nothing when the frame fits, and after a failure. The result points into the members below.
    std::optional<ASFrame> Reduce(const TraceSite& site, const ASFrame& frame) VANTU_REQUIRES(m_output.DeliveryLock());

    // The output's lock is held for a whole frame, and so guards these too.
    CVideoProcess m_process VANTU_GUARDED_BY(m_output.DeliveryLock());
    CHeapMem m_memReduced VANTU_GUARDED_BY(m_output.DeliveryLock()){kAlignment};
    ASRgn m_rgnChanged VANTU_GUARDED_BY(m_output.DeliveryLock()){};
};

} // namespace vantu
