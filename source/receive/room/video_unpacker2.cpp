#include "receive/room/video_unpacker2.h"

#include "core/time/wraparound.h"
#include "receive/channel/packet_queue.h"

#include <algorithm>
#include <iterator>

namespace vantu {
namespace {

constexpr size_t kMaxWaitingFrames = 2;

// Far more than any picture has. A sender that never ends its frame must not fill the memory.
constexpr size_t kMaxPacketsInFrame = 16384;
// Nor one that sends large packets: all that is held, as much as may wait for the channel's parsing thread.
constexpr size_t kMaxHeldBytes = CPacketQueue::kMaxBytes;

// How far behind the frame last produced a time stamp counts as older; the frame's own counts too.
constexpr uint32_t kOlderTimestampWindow = 0x7FFFFFFF;

// A frame without its marker has lost at least one packet at the end.
uint16_t StartAfter(const HeldPacket& last)
{
    return static_cast<uint16_t>(last.seq + (last.marker ? 1 : 2));
}

size_t BytesOf(const HeldPacket& packet)
{
    return packet.pBuffer->DataLength();
}

} // namespace

uint32_t UnpackedFrame::Size() const
{
    uint32_t ulSize = 0;
    for (const BufferPtr& pUnit : units)
        ulSize += pUnit->DataLength();
    return ulSize;
}

bool IVideoUnpacker2::Init(uint32_t ulType)
{
    m_pPlugin = GetVideoUnpacker2Plugin(ulType);
    if (!m_pPlugin)
        m_trace.Error("Init() NULL == m_pPlugin!");
    return m_pPlugin != nullptr;
}

void IVideoUnpacker2::FeedRtpPacket(BufferPtr pRtpBuffer)
{
    if (!pRtpBuffer)
        return m_trace.Error("FeedRtpPacket() NULL == pRtpBuffer!");
    const RtpPacket packet = *RtpParsePacket(pRtpBuffer->Bytes());
    if (packet.payload.empty()) {
        // Far ends send such packets, often of padding only, to probe the bandwidth or to keep a path open.
        m_trace.Error("FeedRtpPacket() zero size payload!");
        return NotePacketWithoutMedia(packet.seq);
    }
    if (!m_pPlugin->DoCheckPacketPayload(packet.payload))
        return m_trace.Warning("FeedRtpPacket() DoCheckPacketPayload failed!");

    const CRtpFlow::Verdict verdict = m_flow.Judge(packet.seq, packet.timestamp);
    if (verdict == CRtpFlow::Verdict::kBeneath)
        DropStraysAhead(packet);
    switch (verdict) {
    case CRtpFlow::Verdict::kHeld:
        m_trace.Warning("FeedRtpPacket() out of line with the packet flow! seq = %u,ts = %u.", packet.seq,
                        packet.timestamp);
        if (m_held.size() == CRtpFlow::kMaxHeld)
            m_held.pop_front();
        m_held.push_back(HeldPacket{packet, std::move(pRtpBuffer)});
        return;
    case CRtpFlow::Verdict::kRestarted:
    case CRtpFlow::Verdict::kResumed:
        return PlaceAfterJump(HeldPacket{packet, std::move(pRtpBuffer)}, verdict == CRtpFlow::Verdict::kRestarted);
    case CRtpFlow::Verdict::kBeneath:
    case CRtpFlow::Verdict::kNewest:
    case CRtpFlow::Verdict::kAhead:
    case CRtpFlow::Verdict::kLate: {
        const bool bNewest = verdict == CRtpFlow::Verdict::kNewest || verdict == CRtpFlow::Verdict::kAhead;
        // A new stream that waits to begin has no frame produced yet.
        if (!m_restarts.empty() || !m_lastSuccess || !IsOlder(packet, *m_lastSuccess, bNewest))
            PlaceOrKeep({packet, std::move(pRtpBuffer), verdict == CRtpFlow::Verdict::kAhead});
        return;
    }
    }
}

void IVideoUnpacker2::DropStraysAhead(const RtpPacket& beneath)
{
    for (CRtpFrame& frame : m_frames) {
        std::erase_if(frame, [&](const HeldPacket& held) {
            const bool bStray = held.bAhead && Contradicts(held, beneath);
            if (bStray) {
                m_trace.Warning("FeedRtpPacket() a packet ahead of the flow was a stray! seq = %u,ts = %u.", held.seq,
                                held.timestamp);
                m_nFrameBytes -= BytesOf(held);
            }
            return bStray;
        });
    }
    std::erase_if(m_frames, [](const CRtpFrame& frame) { return frame.empty(); });
}

// The packets held that go on with the stream come in with the one that confirmed them, the first in the sequence
// opening a new stream where there is one. The owner may have fed the packets that complete frames of the stream
// before since it last asked for frames: the new stream waits until it asks again, so that those are not lost.
void IVideoUnpacker2::PlaceAfterJump(HeldPacket packet, bool bRestarted)
{
    std::vector<HeldPacket> admitted;
    for (HeldPacket& held : std::exchange(m_held, {})) {
        if (m_flow.Admits(held.seq, held.timestamp))
            admitted.push_back(std::move(held));
    }
    admitted.push_back(std::move(packet));
    if (bRestarted) {
        const auto isEarlier = [](const HeldPacket& a, const HeldPacket& b) {
            return IsNewerSequenceNumber(b.seq, a.seq);
        };
        const HeldPacket& first = *std::ranges::min_element(admitted, isEarlier);
        const bool bReady = !m_frames.empty() && (OverdueCount() > 0 || StateOf(0) == FrameState::kWhole);
        if (bReady || !m_restarts.empty())
            m_restarts.push_back(PendingRestart{first.seq, first.timestamp, {}, {}});
        else
            StartNewFlow(first.seq, first.timestamp);
    }
    for (HeldPacket& held : admitted)
        PlaceOrKeep(std::move(held));
}

void IVideoUnpacker2::PlaceOrKeep(HeldPacket packet)
{
    if (!m_restarts.empty())
        return m_restarts.back().packets.push_back(std::move(packet));
    Place(std::move(packet));
}

void IVideoUnpacker2::StartNewFlow(uint16_t usFirstSeq, uint32_t ulTimestamp)
{
    m_trace.Warning("FeedRtpPacket() discard buffered packets,consider as new packet flow is about to start! seq = "
                    "%u,ts = %u.",
                    usFirstSeq, ulTimestamp);
    const auto usBefore = static_cast<uint16_t>(usFirstSeq - 1);
    m_newFlowLoss = UnpackedFrame{ulTimestamp, m_nextStart.value_or(usBefore), usBefore};
    m_frames.clear();
    m_nFrameBytes = 0;
    m_lastSuccess.reset();
    m_nextStart.reset();
    m_seqsWithoutMedia.clear();
    m_bLastGivenUp = true;
}

// The packets that the new stream came with are placed as they came after it.
void IVideoUnpacker2::StartPendingFlow()
{
    PendingRestart restart = std::move(m_restarts.front());
    m_restarts.pop_front();
    StartNewFlow(restart.usFirstSeq, restart.ulTimestamp);
    for (HeldPacket& packet : restart.packets)
        Place(std::move(packet));
    for (const uint16_t usSeq : restart.seqsWithoutMedia)
        NotePacketWithoutMedia(usSeq);
}

// Packets of the frames before the cut that come after it are older than the frame last produced.
void IVideoUnpacker2::CutBefore(const RtpPacket& first)
{
    m_trace.Info("CutBefore() what was held is given up, the stream goes on from seq = %u,ts = %u.", first.seq,
                 first.timestamp);
    m_flow.Forget();
    m_held.clear();
    m_frames.clear();
    m_nFrameBytes = 0;
    m_restarts.clear();
    m_newFlowLoss.reset();
    const auto usBefore = static_cast<uint16_t>(first.seq - 1);
    m_lastSuccess = UnpackedFrame{first.timestamp - 1, usBefore, usBefore};
    m_bLastGivenUp = false;
    StartNextAt(first.seq);
}

void IVideoUnpacker2::NotePacketWithoutMedia(uint16_t usSeq)
{
    if (!m_restarts.empty()) {
        if (m_restarts.back().seqsWithoutMedia.size() < kMaxPacketsWithoutMedia)
            m_restarts.back().seqsWithoutMedia.push_back(usSeq);
        return;
    }
    if (m_seqsWithoutMedia.size() >= kMaxPacketsWithoutMedia ||
        std::ranges::find(m_seqsWithoutMedia, usSeq) != m_seqsWithoutMedia.end())
        return;
    if (!m_nextStart || usSeq == *m_nextStart || IsNewerSequenceNumber(usSeq, *m_nextStart))
        m_seqsWithoutMedia.push_back(usSeq);
}

// Searches run from the newest entry, where nearly every packet belongs.
std::optional<size_t> IVideoUnpacker2::InsertPacket(CRtpFrame& frame, HeldPacket packet)
{
    size_t nPlace = frame.size();
    while (nPlace > 0 && IsNewerSequenceNumber(frame[nPlace - 1].seq, packet.seq))
        --nPlace;
    if (nPlace > 0 && frame[nPlace - 1].seq == packet.seq)
        return std::nullopt;
    m_nFrameBytes += BytesOf(packet);
    frame.insert(frame.begin() + nPlace, std::move(packet));
    return nPlace;
}

std::vector<UnpackedFrame> IVideoUnpacker2::Produce(CSimpleBufferPool& pool)
{
    std::vector<UnpackedFrame> produced;
    const auto produceNewFlowLoss = [&] {
        if (m_newFlowLoss)
            produced.push_back(*std::exchange(m_newFlowLoss, std::nullopt));
    };
    // A stream begun at once comes before every frame held; one that waits, after the frames ready before it. The
    // far end may have begun several since the owner last asked.
    produceNewFlowLoss();
    while (!m_restarts.empty()) {
        ProduceReady(pool, produced);
        StartPendingFlow();
        produceNewFlowLoss();
    }
    ProduceReady(pool, produced);
    return produced;
}

void IVideoUnpacker2::ProduceReady(CSimpleBufferPool& pool, std::vector<UnpackedFrame>& produced)
{
    if (!m_frames.empty() && HoldsTooMuch())
        m_trace.Warning("Produce() the frames held have grown past their bound, and go on as they are! frames = %u,"
                        "packets of the newest = %u,bytes = %u.",
                        static_cast<uint32_t>(m_frames.size()), static_cast<uint32_t>(m_frames.back().size()),
                        static_cast<uint32_t>(m_nFrameBytes));
    // Only a frame that has waited can follow a gap.
    for (size_t nOverdue = OverdueCount(); nOverdue > 0; --nOverdue) {
        if (FollowsUnseenLoss())
            produced.push_back(LostBeforeOldest());
        Finish(Unpack(pool), produced);
    }

    while (!m_frames.empty() && StateOf(0) == FrameState::kWhole) {
        std::optional<UnpackedFrame> frame = Unpack(pool);
        if (!frame)
            break;
        Finish(std::move(frame), produced);
    }
}

std::optional<uint16_t> IVideoUnpacker2::EstimatedStart(size_t nFrame) const
{
    return nFrame == 0 ? m_nextStart : StartAfter(m_frames[nFrame - 1].back());
}

IVideoUnpacker2::FrameState IVideoUnpacker2::StateOf(size_t nFrame) const
{
    const CRtpFrame& frame = m_frames[nFrame];
    const uint16_t usFirst = frame.front().seq;
    const uint16_t usLast = frame.back().seq;
    const auto usSpan = static_cast<uint16_t>(usLast - usFirst + 1);
    if (!frame.back().marker || usSpan != frame.size() + CountWithoutMedia(usFirst, usLast, frame) ||
        !m_pPlugin->MayStartFrame(frame.front().payload))
        return FrameState::kIncomplete;
    const std::optional<uint16_t> start = EstimatedStart(nFrame);
    const bool bFollows = start && CountWithoutMedia(*start, usFirst, frame) == static_cast<uint16_t>(usFirst - *start);
    return bFollows ? FrameState::kWhole : FrameState::kStartUnconfirmed;
}

// The stream's first frame follows no gap, and one after a frame given up follows no other loss than that one.
bool IVideoUnpacker2::FollowsUnseenLoss() const
{
    return !m_pPlugin->NumbersPictures() && m_nextStart && !m_bLastGivenUp &&
           StateOf(0) == FrameState::kStartUnconfirmed;
}

bool IVideoUnpacker2::AwaitsLatePacket(size_t nFrame, FrameState state) const
{
    if (state == FrameState::kIncomplete)
        return true;
    return state == FrameState::kStartUnconfirmed && EstimatedStart(nFrame) && (nFrame > 0 || !m_bLastGivenUp);
}

// How many numbers from usFrom up to usTo, without it, packets without media took, but for those that a packet of the
// frame has too: a sender that numbers its error correction apart gives such.
size_t IVideoUnpacker2::CountWithoutMedia(uint16_t usFrom, uint16_t usTo, const CRtpFrame& frame) const
{
    const auto usRange = static_cast<uint16_t>(usTo - usFrom);
    return static_cast<size_t>(std::ranges::count_if(m_seqsWithoutMedia, [&](uint16_t usSeq) {
        return static_cast<uint16_t>(usSeq - usFrom) < usRange &&
               std::ranges::find(frame, usSeq, &HeldPacket::seq) == frame.end();
    }));
}

// Its time stamp is that of the frame after it: the packets that carried its own are gone.
UnpackedFrame IVideoUnpacker2::LostBeforeOldest() const
{
    const HeldPacket& first = m_frames.front().front();
    return {first.timestamp, *m_nextStart, static_cast<uint16_t>(first.seq - 1)};
}

// Whole frames may wait behind one that a packet a place or two late completes, and the frame that is coming in after
// them; nothing waits for a stream's start. The frames ahead of the first that waits, up to the last whole one, are
// ready and take no place among those that wait: the owner feeds all the packets that came while it was busy before
// it asks, and the frames that they complete must not push out the one that waits after them.
size_t IVideoUnpacker2::OverdueCount() const
{
    const size_t nHeld = m_frames.size();
    if (nHeld == 0 || HoldsTooMuch())
        return nHeld;

    size_t nReady = 0;
    for (size_t i = 0; i < nHeld; ++i) {
        const FrameState state = StateOf(i);
        if (AwaitsLatePacket(i, state))
            break;
        if (state == FrameState::kWhole)
            nReady = i + 1;
    }

    // The newest frame may still be coming in.
    bool bBetweenWhole = true;
    for (size_t i = nReady + 1; i + 1 < nHeld; ++i)
        bBetweenWhole = bBetweenWhole && StateOf(i) == FrameState::kWhole;
    const size_t nWaiting = nHeld - nReady;
    return nReady + nWaiting - std::min(nWaiting, kMaxWaitingFrames + (bBetweenWhole ? 1 : 0));
}

bool IVideoUnpacker2::HoldsTooMuch() const
{
    const auto isEndless = [](const CRtpFrame& frame) { return frame.size() > kMaxPacketsInFrame; };
    size_t nBytes = m_nFrameBytes;
    for (const HeldPacket& packet : m_held)
        nBytes += BytesOf(packet);
    return nBytes > kMaxHeldBytes || std::ranges::any_of(m_frames, isEndless);
}

std::optional<UnpackedFrame> IVideoUnpacker2::Unpack(CSimpleBufferPool& pool) const
{
    PacketRun run = m_frames.front();
    UnpackedFrame frame{run.front().timestamp, run.front().seq, run.back().seq};
    if (StateOf(0) == FrameState::kIncomplete)
        return frame;

    UnitList units;
    while (!run.empty()) {
        if (const UnpackResult result = m_pPlugin->DoProduce(run, pool, units); result != UnpackResult::kDone) {
            m_trace.Error("Produce() DoProduce failed! timestamp_90K = %u,seq1 = %u,seq2 = %u.", frame.timestamp_90K,
                          frame.seqFirst, frame.seqLast);
            return result == UnpackResult::kNoBuffer ? std::nullopt : std::optional(frame);
        }
    }
    frame.bIntra = m_pPlugin->IsIntraPicture(units);
    frame.units = std::move(units);
    frame.bIntegrated = true;
    return frame;
}

void IVideoUnpacker2::Finish(std::optional<UnpackedFrame> frame, std::vector<UnpackedFrame>& produced)
{
    m_bLastGivenUp = frame && !frame->bIntegrated;
    if (frame) {
        m_lastSuccess = UnpackedFrame{frame->timestamp_90K, frame->seqFirst, frame->seqLast};
        produced.push_back(std::move(*frame));
    }
    const CRtpFrame& oldest = m_frames.front();
    if (IsTraceEnabled(kTraceInfo)) {
        DumpFrame(oldest, m_nextStart);
        for (const HeldPacket& packet : oldest) {
            m_trace.Info("CRtpFrame::Dump() ts = %u,seq = %u,marker = %d,payloadlen = %u.", packet.timestamp,
                         packet.seq, packet.marker, static_cast<uint32_t>(packet.payload.size()));
            m_pPlugin->DoDumpPacketPayload(packet.payload);
        }
    }
    const uint16_t usNext = StartAfter(oldest.back());
    for (const HeldPacket& packet : oldest)
        m_nFrameBytes -= BytesOf(packet);
    m_frames.pop_front();
    StartNextAt(usNext);
}

void IVideoUnpacker2::StartNextAt(uint16_t usSeq)
{
    m_nextStart = usSeq;
    std::erase_if(m_seqsWithoutMedia, [usSeq](uint16_t usOther) { return IsNewerSequenceNumber(usSeq, usOther); });
}

// The stream's newest packet is older only with the time stamp of the frame last produced: with an earlier one, that
// frame was out of line.
bool CVideoUnpacker2::IsOlder(const RtpPacket& packet, const UnpackedFrame& lastSuccess, bool bNewest) const
{
    const uint32_t ulBehind = lastSuccess.timestamp_90K - packet.timestamp;
    const bool bOlder = ulBehind < kOlderTimestampWindow && (ulBehind == 0 || !bNewest);
    if (bOlder)
        m_trace.Info("FeedRtpPacket() it is an older packet. m_ulLastSuccessTimestamp = %u,ts = %u.",
                     lastSuccess.timestamp_90K, packet.timestamp);
    return bOlder;
}

void CVideoUnpacker2::Place(HeldPacket packet)
{
    auto next = m_frames.end();
    while (next != m_frames.begin() && IsNewerTimestamp(std::prev(next)->front().timestamp, packet.timestamp))
        --next;
    const bool bKnown = next != m_frames.begin() && std::prev(next)->front().timestamp == packet.timestamp;

    const uint16_t usSeq = packet.seq;
    if (!InsertPacket(bKnown ? *std::prev(next) : *m_frames.emplace(next), std::move(packet)))
        m_trace.Info("CRtpFrame::InsertPacket() duplicated packet! seq = %d.", usSeq);
}

// The stream's packets take the numbers in the order of their time stamps, and a number once.
bool CVideoUnpacker2::Contradicts(const HeldPacket& ahead, const RtpPacket& beneath) const
{
    if (ahead.seq == beneath.seq)
        return ahead.timestamp != beneath.timestamp || ahead.marker != beneath.marker ||
               !std::ranges::equal(ahead.payload, beneath.payload);
    return IsNewerSequenceNumber(ahead.seq, beneath.seq) && IsNewerTimestamp(beneath.timestamp, ahead.timestamp);
}

void CVideoUnpacker2::DumpFrame(const CRtpFrame& frame, std::optional<uint16_t> estimatedStart) const
{
    m_trace.Info("CRtpFrame::Dump() m_ulTimestamp = %u,m_bHasEstimatedStartPktSeq = %d,m_uEstimatedStartPktSeq = %u,"
                 "m_listRtpPackets.size() = %u.",
                 frame.front().timestamp, estimatedStart.has_value(), estimatedStart.value_or(0),
                 static_cast<uint32_t>(frame.size()));
}

bool CVideoUnpacker2_NoTs::IsOlder(const RtpPacket& packet, const UnpackedFrame& lastSuccess, bool) const
{
    const bool bOlder = !IsNewerSequenceNumber(packet.seq, lastSuccess.seqLast);
    if (bOlder)
        m_trace.Info("FeedRtpPacket() it is an older packet. m_ulLastSuccessSequenceNumber = %u,seq = %u.",
                     lastSuccess.seqLast, packet.seq);
    return bOlder;
}

void CVideoUnpacker2_NoTs::Place(HeldPacket packet)
{
    const uint16_t usSeq = packet.seq;
    const auto endsBefore = [=](const CRtpFrame& frame) {
        return frame.back().marker && IsNewerSequenceNumber(usSeq, frame.back().seq);
    };
    auto pFrame = std::find_if(m_frames.rbegin(), m_frames.rend(), endsBefore).base();
    if (pFrame == m_frames.end())
        pFrame = m_frames.emplace(pFrame);

    const std::optional<size_t> place = InsertPacket(*pFrame, std::move(packet));
    if (!place)
        return m_trace.Info("FeedRtpPacket() duplicated packet! seq = %d.", usSeq);

    // A marker that comes late cuts in two what seemed to be one frame.
    const auto pRest = pFrame->begin() + *place + 1;
    if ((*pFrame)[*place].marker && pRest != pFrame->end()) {
        CRtpFrame rest(std::make_move_iterator(pRest), std::make_move_iterator(pFrame->end()));
        pFrame->erase(pRest, pFrame->end());
        m_frames.insert(std::next(pFrame), std::move(rest));
    }
}

// Without time stamps to go by, nothing tells a stray from a packet that overtook others; a frame cut at its marker
// would have to be joined again.
bool CVideoUnpacker2_NoTs::Contradicts(const HeldPacket&, const RtpPacket&) const
{
    return false;
}

void CVideoUnpacker2_NoTs::DumpFrame(const CRtpFrame& frame, std::optional<uint16_t> estimatedStart) const
{
    m_trace.Info("Dump() rtpFrame.bHasEstimatedStartPktSeq = %d,rtpFrame.uEstimatedStartPktSeq = %u,"
                 "rtpFrame.uRtpPacketCount = %u.",
                 estimatedStart.has_value(), estimatedStart.value_or(0), static_cast<uint32_t>(frame.size()));
}

} // namespace vantu
