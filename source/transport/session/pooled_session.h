#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "core/task_worker.h"
#include "transport/session/session_base.h"

namespace vantu {

// A session that lends its channels a pool of packet buffers and one thread for processing received packets.
class CPooledSession : public CSessionBase, public ISessionObj
{
public:
    void RegisterSend(ISendObj* pSendObj) override { AddSender(pSendObj); }
    void RegisterRecv(uint32_t ulSSRC, IRecvObj* pRecvObj, RecvRole role) override
    {
        AddReceiver(ulSSRC, pRecvObj, role);
    }
    void UnregisterSend() override { RemoveSender(); }
    void UnregisterRecv(uint32_t ulSSRC, RecvRole role) override { RemoveReceiver(ulSSRC, role); }

    KvResult SendRtpPacket(uint32_t ulSSRC, std::span<const uint8_t> packet) override
    {
        return TransmitRtp(ulSSRC, packet);
    }
    KvResult SendRtcpPacket(uint32_t ulSSRC, std::span<const uint8_t> packet) override
    {
        return TransmitRtcp(ulSSRC, packet);
    }

    CSimpleBufferPool& GetBufferPool() override { return m_pool; }
    ITaskWorker* GetTaskWorker() override { return m_pTaskWorker.Get(); }

protected:
    using CSessionBase::CSessionBase;
    ~CPooledSession();

private:
    [[nodiscard]] KvResult PrepareForReceiver(const TraceSite& site) VANTU_REQUIRES(m_csMap) override;

    CSimpleBufferPool m_pool;
    RefPtr<ITaskWorker> m_pTaskWorker; // set once, before the first channel that asks for it exists
};

} // namespace vantu
