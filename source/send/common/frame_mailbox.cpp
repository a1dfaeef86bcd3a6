#include "send/common/frame_mailbox.h"

namespace vantu {

void CFrameMailbox::Post(const TraceSite& site, PendingFrame frame)
{
    const CAutoLock lock(m_csMailbox);
    if (m_pending) {
        site.Info("drop 1 frame.");
        // The repeat of a picture that the worker never saw is news to it.
        if (!m_pending->IsRepeat())
            frame.extra.ulFlags &= ~kFrameRepeated;
    }
    m_pending = std::move(frame);
    m_cvMailbox.Wake();
}

std::optional<PendingFrame> CFrameMailbox::Take()
{
    const CAutoLock lock(m_csMailbox);
    m_cvMailbox.WaitUntil(m_csMailbox, [this]() VANTU_REQUIRES(m_csMailbox) { return m_bStop || m_pending; });
    return m_bStop ? std::nullopt : std::exchange(m_pending, std::nullopt);
}

void CFrameMailbox::Stop()
{
    const CAutoLock lock(m_csMailbox);
    m_bStop = true;
    m_pending.reset();
    m_cvMailbox.Wake();
}

} // namespace vantu
