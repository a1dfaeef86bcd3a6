/*
 * Makes standalone video frames for tests and collects the frames that an element delivers. The
 * collector's list is shared between the delivering thread and the test, so each access takes
 * m_cs, and every arrival wakes WaitFor.
 */
#include "support/frames.h"

#include "core/frames/video_frame.h"
#include "core/memory/free_list.h"
#include "support/wait.h"

#include <cstring>

namespace vantu {

RefPtr<IVideoFrame> MakeFrame(const VideoFormat& format, uint8_t ucFill)
{
    constexpr uint32_t kAlignment = 64;
    // The frame wants a free list to go back to; this one has no room and is closed.
    const auto pNoPool = std::make_shared<CFreeList>(0);
    pNoPool->Close();

    auto* pFrame = new CVideoFrame(kAlignment, pNoPool);
    const VideoRegion whole{0, 0, format.ulWidth, format.ulHeight};
    (void)pFrame->Allocate(static_cast<uint32_t>(PictureSize(format))); // it fails only out of memory
    std::memset(pFrame->Data(), ucFill, pFrame->Length());
    pFrame->SetDataPointer(pFrame->Data());
    pFrame->SetDataLength(pFrame->Length());
    pFrame->SetVideoFormat(&format);
    pFrame->SetValidRegion(&whole);
    // Adopt takes over the reference held by the raw pointer, so it is not released here.
    return RefPtr<IVideoFrame>::Adopt(pFrame);
}

FrameView ViewOf(const RefPtr<IVideoFrame>& pFrame)
{
    // value() throws if ReadFrame rejects the frame.
    return ReadFrame({nullptr, "Test", "ViewOf"}, pFrame.Get()).value();
}

KvResult CFrameCollector::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp,
                                            const VideoFrameExtraInfo* pExtra)
{
    const CAutoLock lock(m_cs);
    m_received.push_back({RefPtr(pFrame), ulTimestamp, ExtraOrDefault(pExtra)});
    m_cvAdded.Wake();
    return kOk;
}

bool CFrameCollector::WaitFor(size_t nFrames)
{
    const CAutoLock lock(m_cs);
    return m_cvAdded.WaitUntil(m_cs, kPatienceMs, [&] { return m_received.size() >= nFrames; });
}

size_t CFrameCollector::Count() const
{
    const CAutoLock lock(m_cs);
    return m_received.size();
}

std::vector<CFrameCollector::Received> CFrameCollector::Frames() const
{
    const CAutoLock lock(m_cs);
    return m_received;
}

std::vector<CFrameCollector::Received> CFrameCollector::Take()
{
    const CAutoLock lock(m_cs);
    // Emptied under the same lock, so a frame arriving meanwhile is neither lost nor handed over
    // twice.
    return std::exchange(m_received, {});
}

} // namespace vantu
