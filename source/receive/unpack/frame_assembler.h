#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "core/trace.h"

#include <vector>

namespace vantu {

// The body of the depacketisers. It gathers packets into one frame for each time stamp, refuses late and repeated
// ones, and decides when a frame is ready or has to be given up. Its owner serialises all calls.
class CFrameAssembler
{
public:
    struct Packet
    {
        BufferPtr pBuffer;
        std::span<const uint8_t> payload; // in pBuffer
        uint16_t usSequence;
        bool bStart;
        bool bEnd;
    };

    // Never empty; its packets are in sequence order.
    struct Frame
    {
        uint32_t ulTimestamp = 0;
        bool bHasStartPkt = false;
        bool bHasEndPkt = false;
        uint16_t cntValidPkt = 0; // the packets it needs; 0 until both ends are there
        std::vector<Packet> packets;

        bool IsIntegrated() const { return cntValidPkt != 0 && cntValidPkt == packets.size(); }
    };

    enum class Outcome
    {
        kEmitted,
        kDiscarded,
        kNoBuffer,
    };

    struct Rules
    {
        // A packet this far behind the last frame handed out starts a new flow, where a nearer one is merely late.
        uint32_t ulRestartDistance;
        // The most frames held once more packets have overtaken what the oldest misses than a small reordering
        // explains.
        size_t maxWaitingFrames;

        // For the traces.
        const char* szClass;
        const char* szFeed;
        const char* szFrameClass;
        const char* szFrameList;
        const char* szPacketList;
    };

    explicit CFrameAssembler(const Rules& rules) : m_trace{this, rules.szClass}, m_rules(rules) {}

    void Feed(uint32_t ulTimestamp, Packet packet);

    // Calls emit(frame), oldest first, for each frame that is complete or has been waited for long enough.
    template <class Emit>
    void Produce(Emit emit)
    {
        while (!m_frames.empty() && IsOldestOverdue())
            Finish(emit(m_frames.front()));

        while (!m_frames.empty() && m_frames.front().IsIntegrated()) {
            const Outcome outcome = emit(m_frames.front());
            if (outcome == Outcome::kNoBuffer)
                break;
            Finish(outcome);
        }
    }

    // The prefix, then the frame's payloads without the first `skip` bytes of each. Null, traced, when out of memory.
    BufferPtr Join(const Frame& frame, std::span<const uint8_t> prefix, size_t skip, CSimpleBufferPool& pool) const;

    // Forgets every frame, and the last one handed out.
    void Reset();

    void DumpToLog(const char* szTag) const;
    void Inquire() const;

private:
    bool AcceptsTimestamp(uint32_t ulTimestamp);
    Frame& FindOrInsertFrame(uint32_t ulTimestamp);
    void InsertPacket(Frame& frame, Packet packet);
    bool IsOldestOverdue() const;
    void Finish(Outcome outcome);

    const TraceSite m_trace;
    const Rules m_rules;
    std::vector<Frame> m_frames; // oldest first
    size_t m_nHeldPackets = 0;   // of m_frames
    size_t m_nHeldBytes = 0;     // of their buffers
    bool m_bUnpackingSuccess = false;
    uint32_t m_ulLastSuccessTimestamp = 0;
};

} // namespace vantu
