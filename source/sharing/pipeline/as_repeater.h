#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "sharing/pipeline/as_filter.h"
#include "vantu/sharing_filters.h"
#include "video/paced_thread.h"

namespace vantu {

// Frames are copied and delivered by the repeater's thread; at most one waits. Cursors pass on the caller's thread.
class CASRepeater final : public CImplements<CASFilter<CASOutputPort>, IASRepeater>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IASRepeater** ppOut);
    CASRepeater() : CImplements("CASRepeater") {}
    ~CASRepeater() override;
    [[nodiscard]] bool Init() { return m_thread.Create(__func__); }

    KvResult SetFrameRate(uint32_t ulFramePerSec) override;

private:
    // A frame whose changed regions and pixels lie in the buffer.
    struct StoredFrame
    {
        BufferPtr pBuffer;
        ASFrame frame;
    };

    [[nodiscard]] KvResult OnCursor(const TraceSite& site, const ASCursor& cursor) override;
    [[nodiscard]] KvResult OnFrame(const TraceSite& site, const ASFrame& frame) override;
    [[nodiscard]] bool DeliverNext();

    CSimpleBufferPool m_pool;
    std::optional<StoredFrame> m_pending VANTU_GUARDED_BY(m_thread.Lock()); // Under the thread's lock.
    std::optional<StoredFrame> m_last;                                      // The thread's own.
    CPacedThread m_thread{this, m_szClass, [this] { return DeliverNext(); }};
};

} // namespace vantu
