#pragma once

#include "core/component.h"
#include "core/memory/simple_buffer_pool.h"
#include "vantu/video_frame.h"

namespace vantu {

// A frame that is released after its allocator has gone frees itself.
class CVideoFrameAllocator final : public CComponent<IVideoFrameAllocator>, public CSimpleBufferPool
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulAlignment, IVideoFrameAllocator** ppOut);
    explicit CVideoFrameAllocator(uint32_t ulAlignment);
    ~CVideoFrameAllocator() override;

    KvResult GetFrame(uint32_t ulSize, IVideoFrame** ppFrame) override;
    KvResult GetAllocatorConfiguration(uint32_t* pulAlignment) override;

private:
    CSimpleBuffer* NewBuffer(std::shared_ptr<CFreeList> pHome) override;
};

} // namespace vantu
