/*
 * Declares an object that is a pooled buffer and an IVideoFrame at once, so the pixels and their
 * description share one lifetime. The picture may start later than the buffer does, which is why
 * the two have separate pointers.
 */
#pragma once

#include "core/memory/simple_buffer.h"
#include "vantu/video_frame.h"

namespace vantu {

// The frames of CVideoFrameAllocator.
class CVideoFrame final : public CSimpleBuffer, public IVideoFrame
{
public:
    using CSimpleBuffer::CSimpleBuffer;

    KvResult QueryInterface(const KvIid& iid, void** ppOut) override;
    // Both bases declare reference counting; forwarding to the buffer leaves a single count,
    // whichever interface a holder uses.
    uint32_t AddRef() override { return CSimpleBuffer::AddRef(); }
    uint32_t Release() override { return CSimpleBuffer::Release(); }

    KvResult GetBufferSize(uint32_t* pulSize) override;
    KvResult GetBufferPointer(uint8_t** ppBuffer) override;
    KvResult GetDataPointer(uint8_t** ppData) override;
    KvResult GetDataLength(uint32_t* pulLength) override;
    KvResult GetVideoFormat(VideoFormat* pFormat) override;
    KvResult GetValidRegion(VideoRegion* pRegion) override;
    KvResult GetRotation(uint32_t* pulDegrees) override;
    KvResult SetDataPointer(uint8_t* pData) override;
    KvResult SetDataLength(uint32_t ulLength) override;
    KvResult SetVideoFormat(const VideoFormat* pFormat) override;
    KvResult SetValidRegion(const VideoRegion* pRegion) override;
    KvResult SetRotation(uint32_t ulDegrees) override;
    KvResult SetUserData(uint32_t ulValue) override;
    KvResult GetUserData(uint32_t* pulValue) override;

private:
    // Only the user data is cleared here. Format, region and rotation keep their last values until
    // a producer sets them.
    void OnRecycle() override { m_ulUserData = 0; }

    // Points into the buffer, and is null until SetDataPointer is first called.
    uint8_t* m_pPicture = nullptr;
    VideoFormat m_format{};
    VideoRegion m_rgnValid{};
    uint32_t m_ulRotation = 0;
    uint32_t m_ulUserData = 0;
};

} // namespace vantu
