#pragma once

#include "core/ref_ptr.h"
#include "core/trace.h"
#include "tov/tov.h"
#include "vantu/video_frame.h"

#include <vector>

namespace vantu {

// Lets the codec decode straight into frames of an allocator. It traces on its owner's behalf and takes no lock.
class CFrameBufferMap final : public tovIBufferCallBack
{
public:
    explicit CFrameBufferMap(const TraceSite& trace) : m_trace(trace) {}
    // Traces the frames that the codec never gave back.
    ~CFrameBufferMap() override;

    // Refuses an allocator whose frames are not aligned for the codec.
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator);

    // The frame that holds a decoded picture, in exchange for the use that Decode passed on. Null when there is none.
    RefPtr<IVideoFrame> TakeFrame(const tovPic& picture);

    tovResult QueryBuffer(uint8_t** ppBuffer, uint32_t ulSize) override;
    tovResult AddRef(uint8_t* pBuffer) override;
    tovResult Release(uint8_t* pBuffer) override;

private:
    struct Entry
    {
        uint8_t* pBuffer;
        RefPtr<IVideoFrame> pFrame;
        uint32_t ulUses;
    };

    Entry* Find(const char* szOperation, const char* szName, const uint8_t* pBuffer);

    const TraceSite m_trace;
    RefPtr<IVideoFrameAllocator> m_pAllocator;
    std::vector<Entry> m_entries;
};

} // namespace vantu
