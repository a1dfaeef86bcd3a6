#include "receive/unpack/frame_assembler.h"

#include "core/time/wraparound.h"
#include "receive/channel/packet_queue.h"

#include <algorithm>

namespace vantu {

namespace {

// A packet that arrives after at most this many newer ones still completes its frame: RTP receivers put up with such
// small reorderings.
constexpr size_t kMaxOvertakers = 2;

// Far more than the largest picture of a sound stream, as the packets that wait for the task worker: beyond it, a far
// end that never ends a picture would fill the memory.
constexpr size_t kMaxHeldPackets = CPacketQueue::kMaxPackets;
constexpr size_t kMaxHeldBytes = CPacketQueue::kMaxBytes;

size_t BytesOf(const CFrameAssembler::Packet& packet)
{
    return packet.pBuffer ? packet.pBuffer->DataLength() : 0;
}

} // namespace

void CFrameAssembler::Feed(uint32_t ulTimestamp, Packet packet)
{
    if (!AcceptsTimestamp(ulTimestamp))
        return;

    Frame& frame = FindOrInsertFrame(ulTimestamp);
    if (frame.IsIntegrated()) {
        m_trace.Warning("%s::%s() the frame was already integrated! ts = %d, packet seq_num = %d", m_rules.szFrameClass,
                        m_rules.szFeed, ulTimestamp, packet.usSequence);
        return;
    }

    InsertPacket(frame, std::move(packet));
    if (frame.cntValidPkt == 0) {
        const Packet& first = frame.packets.front();
        const Packet& last = frame.packets.back();
        frame.bHasStartPkt |= first.bStart;
        frame.bHasEndPkt |= last.bEnd;
        if (frame.bHasStartPkt && frame.bHasEndPkt)
            frame.cntValidPkt = static_cast<uint16_t>(last.usSequence - first.usSequence + 1);
    }
}

BufferPtr CFrameAssembler::Join(const Frame& frame, std::span<const uint8_t> prefix, size_t skip,
                                CSimpleBufferPool& pool) const
{
    auto ulSize = static_cast<uint32_t>(prefix.size());
    for (const Packet& packet : frame.packets)
        ulSize += static_cast<uint32_t>(packet.payload.size() - skip);

    BufferPtr pJoined = pool.Alloc(ulSize);
    if (!pJoined) {
        m_trace.Error("%s::Produce() pool.GetBuffer failed! size = %d.", m_rules.szFrameClass, ulSize);
        return nullptr;
    }

    uint8_t* pOut = std::copy(prefix.begin(), prefix.end(), pJoined->Data());
    for (const Packet& packet : frame.packets)
        pOut = std::copy_n(packet.payload.data() + skip, packet.payload.size() - skip, pOut);
    (void)pJoined->SetDataLength(ulSize); // the buffer was taken for this size
    return pJoined;
}

void CFrameAssembler::Reset()
{
    m_frames.clear();
    m_nHeldPackets = 0;
    m_nHeldBytes = 0;
    m_bUnpackingSuccess = false;
    m_ulLastSuccessTimestamp = 0;
}

void CFrameAssembler::DumpToLog(const char* szTag) const
{
    m_trace.Info("DumpToLog() [%s]", szTag);
}

void CFrameAssembler::Inquire() const
{
    m_trace.Warning("Inquire() m_bUnpackingSuccess = %d,m_ulLastSuccessTimestamp = %u,%s.size() = %zu",
                    m_bUnpackingSuccess, m_ulLastSuccessTimestamp, m_rules.szFrameList, m_frames.size());
    for (const Frame& frame : m_frames) {
        m_trace.Warning("%s::Inquire() m_ulTimestamp = %u,m_bHasStartPkt = %d,m_bHasEndPkt = %d,m_cntValidPkt = %u,"
                        "%s.size() = %zu",
                        m_rules.szFrameClass, frame.ulTimestamp, frame.bHasStartPkt, frame.bHasEndPkt,
                        frame.cntValidPkt, m_rules.szPacketList, frame.packets.size());
    }
}

bool CFrameAssembler::AcceptsTimestamp(uint32_t ulTimestamp)
{
    const uint32_t ulBehind = m_ulLastSuccessTimestamp - ulTimestamp;
    if (!m_bUnpackingSuccess || ulBehind >= INT32_MAX)
        return true;
    if (ulBehind == 0)
        return false;

    m_trace.Info("%s() it is an older packet. m_ulLastSuccessTimestamp = %u,ts = %u.", m_rules.szFeed,
                 m_ulLastSuccessTimestamp, ulTimestamp);
    if (ulBehind < m_rules.ulRestartDistance)
        return false;

    m_trace.Warning("%s() it is an older packet. discard buffered packets,consider as new packet flow is about to "
                    "start! diff = %u.",
                    m_rules.szFeed, ulBehind);
    Reset();
    return true;
}

// Both searches run from the newest entry, where nearly every packet belongs.
CFrameAssembler::Frame& CFrameAssembler::FindOrInsertFrame(uint32_t ulTimestamp)
{
    const auto previous = std::find_if(m_frames.rbegin(), m_frames.rend(), [&](const Frame& frame) {
        return frame.ulTimestamp == ulTimestamp || IsNewerTimestamp(ulTimestamp, frame.ulTimestamp);
    });
    if (previous != m_frames.rend() && previous->ulTimestamp == ulTimestamp)
        return *previous;
    return *m_frames.insert(previous.base(), Frame{.ulTimestamp = ulTimestamp});
}

void CFrameAssembler::InsertPacket(Frame& frame, Packet packet)
{
    const auto previous = std::find_if(frame.packets.rbegin(), frame.packets.rend(), [&](const Packet& held) {
        return held.usSequence == packet.usSequence || IsNewerSequenceNumber(packet.usSequence, held.usSequence);
    });
    if (previous != frame.packets.rend() && previous->usSequence == packet.usSequence)
        m_trace.Info("%s::InsertPacket() duplicated packet! seq = %d.", m_rules.szFrameClass, packet.usSequence);
    else {
        ++m_nHeldPackets;
        m_nHeldBytes += BytesOf(packet);
        frame.packets.insert(previous.base(), std::move(packet));
    }
}

// The oldest frame waits while at most two packets of newer frames have come: a packet that they overtook still
// completes it, also when a packet of theirs is late with it. Beyond that it waits no longer behind a whole frame, nor
// behind two incomplete ones. Without loss or reordering nothing waits. Nor does it once the frames hold too much.
bool CFrameAssembler::IsOldestOverdue() const
{
    if (m_nHeldPackets > kMaxHeldPackets || m_nHeldBytes > kMaxHeldBytes)
        return true;
    const auto newer = std::span(m_frames).subspan(1);
    size_t overtakers = 0;
    for (const Frame& frame : newer)
        overtakers += frame.packets.size();
    if (overtakers <= kMaxOvertakers)
        return false;
    return m_frames.size() > m_rules.maxWaitingFrames ||
           std::ranges::any_of(newer, [](const Frame& frame) { return frame.IsIntegrated(); });
}

void CFrameAssembler::Finish(Outcome outcome)
{
    if (outcome == Outcome::kEmitted) {
        m_bUnpackingSuccess = true;
        m_ulLastSuccessTimestamp = m_frames.front().ulTimestamp;
    }
    for (const Packet& packet : m_frames.front().packets)
        m_nHeldBytes -= BytesOf(packet);
    m_nHeldPackets -= m_frames.front().packets.size();
    m_frames.erase(m_frames.begin());
}

} // namespace vantu
