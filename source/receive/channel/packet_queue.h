#pragma once

#include "core/memory/simple_buffer.h"
#include "core/task_worker.h"

#include <deque>
#include <functional>

namespace vantu {

struct QueuedPacket
{
    enum class Kind
    {
        kRtp,
        kCursor,
    };

    Kind kind;
    BufferPtr pBuffer;
    uint32_t ulArrivalMs = 0;  // as the host gave it
    uint32_t ulReceivedMs = 0; // by the engine's clock, where the channel needs it
};

// Carries a channel's packets, in order, from the host's threads to the session's task worker.
class CPacketQueue final : private ITaskSink
{
public:
    using Handler = std::function<void(const QueuedPacket&)>;

    // The handler runs on the worker, with no lock of the queue held.
    explicit CPacketQueue(Handler handler) : m_handler(std::move(handler)) {}

    void Start(ITaskWorker* pWorker) { m_pWorker = RefPtr(pWorker); }
    // On return the handler is not running, and the packets that still waited are gone.
    void Stop() VANTU_EXCLUDES(m_cs);

    void Push(QueuedPacket packet) VANTU_EXCLUDES(m_cs);
    size_t Size() const;

private:
    void OnTaskProcess() override;
    void OnTaskCancel() override;

    const Handler m_handler;
    RefPtr<ITaskWorker> m_pWorker;

    CCriticalSection m_cs; // Guards what follows. The worker takes it inside its own lock, so never call it under this.
    std::deque<QueuedPacket> m_packets VANTU_GUARDED_BY(m_cs);
    bool m_bPosted VANTU_GUARDED_BY(m_cs) = false; // the task is queued, or is running and will see what is added
};

} // namespace vantu
