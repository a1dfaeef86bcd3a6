#include "receive/channel/packet_queue.h"

namespace vantu {

void CPacketQueue::Stop()
{
    OnTaskCancel();
    if (m_pWorker)
        (void)m_pWorker->Recall(this); // it fails only for a null task
}

void CPacketQueue::Push(QueuedPacket packet)
{
    {
        const CAutoLock lock(m_cs);
        m_packets.push_back(std::move(packet));
        if (std::exchange(m_bPosted, true))
            return;
    }
    if (Failed(m_pWorker->Assign(this)))
        OnTaskCancel();
}

size_t CPacketQueue::Size() const
{
    const CAutoLock lock(m_cs);
    return m_packets.size();
}

void CPacketQueue::OnTaskProcess()
{
    const CAutoLock lock(m_cs);
    while (!m_packets.empty()) {
        const QueuedPacket packet = std::move(m_packets.front());
        m_packets.pop_front();
        const CAutoUnlock unlock(m_cs);
        m_handler(packet);
    }
    m_bPosted = false;
}

void CPacketQueue::OnTaskCancel()
{
    const CAutoLock lock(m_cs);
    m_packets.clear();
    m_bPosted = false;
}

} // namespace vantu
