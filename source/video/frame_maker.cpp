/*
 * Takes frames from an allocator and describes them completely, so that the caller only has to
 * draw. Init or InitAligned must succeed before Make, which uses the allocator without checking
 * it. Failures are traced in the caller's name and come back as false or as nothing.
 */
#include "video/frame_maker.h"

namespace vantu {

bool CFrameMaker::Init(const TraceSite& site, IVideoFrameAllocator* pAllocator)
{
    if (!pAllocator)
        site.Error("invalid argument. NULL == pAllocator.");
    m_pAllocator = RefPtr(pAllocator);
    return pAllocator != nullptr;
}

bool CFrameMaker::InitAligned(const TraceSite& site, IVideoFrameAllocator* pAllocator)
{
    constexpr uint32_t kAlignment = 16;
    // Ends the null case before the allocator is called below.
    if (!Init(site, pAllocator))
        return false;

    uint32_t ulAlignment = 0;
    // Zero needs its own test because 0 % 16 is 0 and would pass. An alignment of 32 is accepted,
    // 8 is refused.
    if (const KvResult result = pAllocator->GetAllocatorConfiguration(&ulAlignment); Failed(result))
        site.Error("pAllocator->GetAllocatorConfiguration failed! sr = 0x%x.", result);
    else if (ulAlignment == 0 || ulAlignment % kAlignment != 0)
        site.Error("allocator need 16 byte aligned! alignment = %d.", ulAlignment);
    else
        return true;
    return false;
}

std::optional<BlankFrame> CFrameMaker::Make(const TraceSite& site, const VideoFormat& format, const VideoRegion& region,
                                            uint32_t ulRotation) const
{
    // The size is judged in 64 bits, before the narrowed copy reaches the allocator. I420 of
    // 40000x40000 needs 2400000000 bytes, more than INT32_MAX, and is refused without a call to
    // GetFrame.
    const uint64_t ullSize = PictureSize(format);
    const auto ulSize = uint32_t(ullSize);
    RefPtr<IVideoFrame> pFrame;
    const KvResult result =
        ullSize == 0 || ullSize > INT32_MAX ? kInvalidArgument : m_pAllocator->GetFrame(ulSize, pFrame.Put());
    if (Failed(result)) {
        TraceFailure(site, ulSize, result);
        return std::nullopt;
    }

    uint8_t* pData = nullptr;
    // The engine's own frame, taken for this size, takes all of these.
    (void)pFrame->GetDataPointer(&pData);
    (void)pFrame->SetDataLength(ulSize);
    (void)pFrame->SetVideoFormat(&format);
    (void)pFrame->SetValidRegion(&region);
    (void)pFrame->SetRotation(ulRotation);
    // The view points into the frame's data, so it must not be used after pFrame is released.
    return BlankFrame{std::move(pFrame), *PictureOf(format, pData)};
}

void CFrameMaker::TraceFailure(const TraceSite& site, uint32_t ulSize, KvResult result) const
{
    switch (m_wording) {
    case Wording::kResultOnly: return site.Error("m_pAllocator->GetFrame failed! sr = 0x%x.", result);
    case Wording::kSize: return site.Error("m_pAllocator->GetFrame failed! size = %u,sr = 0x%x.", ulSize, result);
    case Wording::kUlSize: return site.Error("m_pAllocator->GetFrame failed! ulSize = %u,sr = 0x%x.", ulSize, result);
    case Wording::kBorrowedAllocator:
        return site.Error("pAllocator->GetFrame failed! ulSize = %u,sr = 0x%x.", ulSize, result);
    }
}

} // namespace vantu
