/*
 * Decouples the producer from the consumer: OnFrame copies a frame into a pooled buffer and leaves
 * it in m_pending, and the paced thread moves it to m_last and delivers it. When the thread's wait
 * ends with nothing pending, it sends m_last again.
 */
#include "sharing/pipeline/as_repeater.h"

#include <memory>

namespace vantu {

KvResult CASRepeater::CreateInstance(IASRepeater** ppOut)
{
    return CreateComponent<CASRepeater>(ppOut);
}

CASRepeater::~CASRepeater()
{
    // The thread must end first, since it uses m_last without a lock. Both frames then give up
    // their buffers before the pool's use is traced.
    m_thread.Join();
    m_pending.reset();
    m_last.reset();
    m_pool.TraceUse(this, m_szClass);
}

KvResult CASRepeater::SetFrameRate(uint32_t ulFramePerSec)
{
    Site(__func__).Info("ulFramePerSec = %u.", ulFramePerSec);
    m_thread.SetRate(float(ulFramePerSec));
    return kOk;
}

KvResult CASRepeater::OnCursor(const TraceSite&, const ASCursor& cursor)
{
    ASCursor restamped = cursor;
    restamped.ulTimestamp = NowMs();
    m_output.DoDeliverCursorData(restamped);
    return kOk;
}

KvResult CASRepeater::OnFrame(const TraceSite& site, const ASFrame& frame)
{
    // Summed in 64 bits so that the limit check sees the true size.
    const uint64_t ullSize = uint64_t{frame.changed.size()} * sizeof(ASRgn) + frame.data.size();
    if (ullSize > INT32_MAX) {
        site.Error("invalid argument. ulChangedRgnNum = %u,ulDataLen = %u.", uint32_t(frame.changed.size()),
                   uint32_t(frame.data.size()));
        return kInvalidArgument;
    }
    StoredFrame stored{m_pool.Alloc(uint32_t(ullSize)), frame};
    if (!stored.pBuffer) {
        site.Error("m_pool.GetBuffer failed! size = %d", uint32_t(ullSize));
        return kOutOfMemory;
    }

    // Regions lie first, pixels right behind: with a 16-byte ASRgn, three regions fill bytes 0 to
    // 47 and the pixels start at 48.
    auto* pRegions = reinterpret_cast<ASRgn*>(stored.pBuffer->Data());
    auto* pPixels =
        reinterpret_cast<uint8_t*>(std::uninitialized_copy(frame.changed.begin(), frame.changed.end(), pRegions));
    std::copy(frame.data.begin(), frame.data.end(), pPixels);
    stored.frame.changed = {frame.changed.empty() ? nullptr : pRegions, frame.changed.size()};
    stored.frame.data = {pPixels, frame.data.size()};

    // Taken after the copying, so that the thread is not held up by it.
    const CAutoLock lock(m_thread.Lock());
    // "Nothing has changed" must not replace the very frame that says what did.
    if (m_pending && m_pending->frame.ulId == frame.ulId && frame.changed.empty() && !m_pending->frame.changed.empty())
        return kOk;
    m_pending = std::move(stored);
    m_thread.Wake();
    return kOk;
}

bool CASRepeater::DeliverNext()
{
    bool bRepeat = true;
    {
        const CAutoLock lock(m_thread.Lock());
        if (!m_thread.Wait([this]() VANTU_REQUIRES(m_thread.Lock()) { return m_pending.has_value(); }))
            return false;
        if (m_pending) {
            m_last = std::exchange(m_pending, std::nullopt);
            bRepeat = false;
        }
    }

    // Delivers outside the lock, so a slow consumer does not block OnFrame.
    if (m_last) {
        m_last->frame.ulTimestamp = m_thread.StampDelivery(bRepeat, "CASOutput::DoDeliverASData");
        m_output.DoDeliverASData(m_last->frame);
        // A later repeat must report no changes, as its regions have already been delivered.
        m_last->frame.changed = {};
    }
    return true;
}

} // namespace vantu
