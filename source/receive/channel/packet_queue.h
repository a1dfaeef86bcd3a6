#pragma once

#include "core/memory/simple_buffer.h"
#include "core/task_worker.h"

#include <deque>
#include <functional>
#include <optional>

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

// Carries a channel's packets, in order, from the host's threads to the session's task worker. A far end that sends
// faster than the worker takes them would fill the memory: once too many wait, those that waited are dropped, and the
// channel's rules for a loss repair the stream.
class CPacketQueue final : private ITaskSink
{
public:
    using Handler = std::function<void(const QueuedPacket&)>;

    // Far more than wait for a worker that keeps up: of packets 1000 bytes each, those of over 3 s of a 20 Mbit/s
    // stream. The bytes keep a 32-bit host's memory safe, however large the packets.
    static constexpr size_t kMaxPackets = 8192;
    static constexpr uint32_t kMaxBytes = 8 << 20;

    // What a Push dropped of the packets that waited before it.
    struct Dropped
    {
        uint32_t ulCount = 0;
        uint32_t ulBytes = 0;
    };

    // The handler runs on the worker, with no lock of the queue held.
    explicit CPacketQueue(Handler handler) : m_handler(std::move(handler)) {}

    void Start(ITaskWorker* pWorker) { m_pWorker = RefPtr(pWorker); }
    // On return the handler is not running, and the packets that still waited are gone.
    void Stop() VANTU_EXCLUDES(m_cs);

    [[nodiscard]] std::optional<Dropped> Push(QueuedPacket packet) VANTU_EXCLUDES(m_cs);
    size_t Size() const;

private:
    void OnTaskProcess() override;
    void OnTaskCancel() override;
    Dropped DropWaiting() VANTU_REQUIRES(m_cs);

    const Handler m_handler;
    RefPtr<ITaskWorker> m_pWorker;

    CCriticalSection m_cs; // Guards what follows. The worker takes it inside its own lock, so never call it under this.
    std::deque<QueuedPacket> m_packets VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulBytes VANTU_GUARDED_BY(m_cs) = 0; // of m_packets
    bool m_bPosted VANTU_GUARDED_BY(m_cs) = false; // the task is queued, or is running and will see what is added
};

} // namespace vantu
