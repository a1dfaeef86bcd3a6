/*
 * Hands out video frames from a buffer pool and supplies the pool with the frame class through
 * NewBuffer. The pool does the counting and the reuse; this class adds the interface, the starting
 * state of a frame and a report of the counts at the end.
 */
#include "core/frames/video_frame_allocator.h"

#include "core/frames/video_frame.h"
#include "core/trace.h"

namespace vantu {
namespace {

constexpr uint32_t kMaxIdleMs = 10000;

} // namespace

KvResult CVideoFrameAllocator::CreateInstance(uint32_t ulAlignment, IVideoFrameAllocator** ppOut)
{
    return ppOut ? InitComponent(new (std::nothrow) CVideoFrameAllocator(ulAlignment), ppOut) : kInvalidArgument;
}

CVideoFrameAllocator::CVideoFrameAllocator(uint32_t ulAlignment) : CSimpleBufferPool(ulAlignment, kMaxIdleMs) {}

CVideoFrameAllocator::~CVideoFrameAllocator()
{
    const TraceSite site{this, "CVideoFrameAllocator", "~CVideoFrameAllocator"};
    site.Info("the count of buffer was created = %d.", CreatedCount());
    // Frames still held elsewhere are only reported here, not freed.
    if (const uint32_t ulOutstanding = OutstandingCount(); ulOutstanding != 0)
        site.Error("leak %d frames!", ulOutstanding);
}

KvResult CVideoFrameAllocator::GetFrame(uint32_t ulSize, IVideoFrame** ppFrame)
{
    if (!ppFrame)
        return kInvalidArgument;
    // The downcast holds because NewBuffer creates nothing but CVideoFrame. Detach passes the
    // reference to the caller. A reused frame may still have a shifted picture pointer, so it is
    // set back to the start of the buffer.
    auto* pFrame = static_cast<CVideoFrame*>(Alloc(ulSize).Detach());
    if (!pFrame)
        return kOutOfMemory;
    (void)pFrame->SetDataPointer(pFrame->Data()); // the engine's own frame takes it
    *ppFrame = pFrame;
    return kOk;
}

KvResult CVideoFrameAllocator::GetAllocatorConfiguration(uint32_t* pulAlignment)
{
    if (!pulAlignment)
        return kInvalidArgument;
    *pulAlignment = Alignment();
    return kOk;
}

CSimpleBuffer* CVideoFrameAllocator::NewBuffer(std::shared_ptr<CFreeList> pHome)
{
    return new (std::nothrow) CVideoFrame(Alignment(), std::move(pHome));
}

} // namespace vantu
