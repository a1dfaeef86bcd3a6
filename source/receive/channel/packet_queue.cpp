/*
 * Carries packets from the pushing threads to a worker task that drains them in order. The posted
 * flag ties the two sides together: a Push that finds it set leaves its packet to the task already
 * assigned. Start must come before the first Push, which needs the worker.
 */
#include "receive/channel/packet_queue.h"

namespace vantu {

void CPacketQueue::Stop()
{
    // Emptied first, so that a drain in progress ends after the packet in hand.
    OnTaskCancel();
    if (m_pWorker)
        (void)m_pWorker->Recall(this); // it fails only for a null task
}

std::optional<CPacketQueue::Dropped> CPacketQueue::Push(QueuedPacket packet)
{
    std::optional<Dropped> dropped;
    {
        const CAutoLock lock(m_cs);
        m_ulBytes += packet.pBuffer->DataLength();
        m_packets.push_back(std::move(packet));
        // Checked after adding: 8192 small packets may wait, and one more drops those 8192 and
        // stays alone.
        if (m_packets.size() > kMaxPackets || m_ulBytes > kMaxBytes)
            dropped = DropWaiting();
        if (std::exchange(m_bPosted, true))
            return dropped;
    }
    // On failure no task will come, so the queue is emptied and the flag cleared, which lets the
    // next Push try again.
    if (Failed(m_pWorker->Assign(this)))
        OnTaskCancel();
    return dropped;
}

// All but the newest, from which the stream goes on.
CPacketQueue::Dropped CPacketQueue::DropWaiting()
{
    Dropped dropped{.ulCount = static_cast<uint32_t>(m_packets.size() - 1)};
    for (size_t i = 0; i < dropped.ulCount; ++i)
        dropped.ulBytes += m_packets[i].pBuffer->DataLength();
    m_packets.erase(m_packets.begin(), m_packets.end() - 1);
    m_ulBytes -= dropped.ulBytes;
    return dropped;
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
        m_ulBytes -= packet.pBuffer->DataLength();
        const CAutoUnlock unlock(m_cs);
        m_handler(packet);
    }
    // The lock is held again from the last look at the queue up to here, so no Push can slip in
    // between and leave a packet without a task.
    m_bPosted = false;
}

void CPacketQueue::OnTaskCancel()
{
    const CAutoLock lock(m_cs);
    m_packets.clear();
    m_ulBytes = 0;
    m_bPosted = false;
}

} // namespace vantu
