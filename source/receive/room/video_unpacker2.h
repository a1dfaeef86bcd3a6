#pragma once

#include "core/trace.h"
#include "receive/room/rtp_flow.h"
#include "receive/room/unpacker2_plugin.h"

#include <deque>

namespace vantu {

// One picture's units. A picture that was given up has none.
struct UnpackedFrame
{
    uint32_t timestamp_90K = 0;
    uint16_t seqFirst = 0;
    uint16_t seqLast = 0;
    bool bIntegrated = false;
    bool bIntra = false; // the stream decodes afresh from it
    UnitList units{};
    // By the engine's clock, of the packet that let the frame go: its last, or one up to a few frames later.
    uint32_t ulArrivalMs = 0;

    uint32_t Size() const;
};

// The body of the room-system depacketisers, which differ only in how they tell which frame a packet belongs to.
//
// The standard formats mark the end of a frame but not its start, so a frame is known to be whole only when it follows
// on from the one before. A stream's first frame waits until a later one is known to be whole. A frame that a late
// packet may still complete, or whose start may still come, waits with up to two whole frames after it and the one
// that is coming in, or with one frame otherwise. A number taken by a packet without media, which the owner names or
// which comes with no payload, counts as received, before a frame and inside it. Where the pictures are not numbered,
// a frame after a gap comes after a frame given up, so that the decoder hears of the loss. Packets out of line with the
// stream are dropped, and so is one a few numbers ahead that the packets of the numbers it skipped, where time stamps
// can be trusted, show to be a stray. A new stream that the far end starts under the same source follows a frame given
// up, after the frames of the stream before that were ready when it began.
// The owner serialises all calls but DumpToLog.
class IVideoUnpacker2
{
public:
    // Far more than a sender puts among the frames that wait. Beyond them, a number counts as lost.
    static constexpr size_t kMaxPacketsWithoutMedia = 256;

    virtual ~IVideoUnpacker2() = default;

    // Takes a channel type of vantu/session.h.
    [[nodiscard]] bool Init(uint32_t ulType);

    // The packet has passed RtpCheckPacket.
    void FeedRtpPacket(BufferPtr pRtpBuffer);
    // A packet of the stream that carries no media, such as one of error correction with a payload type of its own:
    // its number is no loss. FeedRtpPacket notes those without payload itself.
    void NotePacketWithoutMedia(uint16_t usSeq);
    // The frames that are ready or have been waited for long enough, oldest first.
    std::vector<UnpackedFrame> Produce(CSimpleBufferPool& pool);
    // The owner dropped the packets that came before this one, which it feeds next and which begins an intra picture.
    // What is held is given up unseen, and the stream goes on from that packet as from the start of a frame that
    // follows the last one produced: the numbers skipped are no loss, but any that go missing after it are.
    void CutBefore(const RtpPacket& first);

    void DumpToLog(const char* szTag) const { m_trace.Info("DumpToLog() [%s]", szTag); }

protected:
    // Never empty; in sequence order.
    using CRtpFrame = std::vector<HeldPacket>;

    IVideoUnpacker2(const char* szClass, bool bTimestamps) : m_trace{this, szClass}, m_flow(bTimestamps) {}

    // Whether the packet comes too late for the frame last produced, or belongs to one before it. Traces that.
    // bNewest: it follows on from every packet of the stream so far.
    virtual bool IsOlder(const RtpPacket& packet, const UnpackedFrame& lastSuccess, bool bNewest) const = 0;
    // Puts the packet into m_frames.
    virtual void Place(HeldPacket packet) = 0;
    // Whether a packet that came ahead of the stream is shown a stray by one that goes on from the stream beneath it.
    virtual bool Contradicts(const HeldPacket& ahead, const RtpPacket& beneath) const = 0;
    virtual void DumpFrame(const CRtpFrame& frame, std::optional<uint16_t> estimatedStart) const = 0;

    // Gives the packet's place; nothing when the frame has it already. The frame is one of m_frames.
    std::optional<size_t> InsertPacket(CRtpFrame& frame, HeldPacket packet);

    const TraceSite m_trace;
    std::deque<CRtpFrame> m_frames; // oldest first

private:
    enum class FrameState
    {
        kWhole,
        kIncomplete,
        kStartUnconfirmed,
    };

    // What the far end sent after it began a new stream, while frames of the stream before wait to be produced.
    struct PendingRestart
    {
        uint16_t usFirstSeq;
        uint32_t ulTimestamp;
        std::vector<HeldPacket> packets;
        std::vector<uint16_t> seqsWithoutMedia;
    };

    void PlaceAfterJump(HeldPacket packet, bool bRestarted);
    // Drops the packets that came ahead of the stream and that this one shows to be strays.
    void DropStraysAhead(const RtpPacket& beneath);
    // Places the packet, or keeps it for the new stream that waits to begin.
    void PlaceOrKeep(HeldPacket packet);
    // Drops the frames of the stream before, and the marks of what was produced.
    void StartNewFlow(uint16_t usFirstSeq, uint32_t ulTimestamp);
    void StartPendingFlow();
    void ProduceReady(CSimpleBufferPool& pool, std::vector<UnpackedFrame>& produced);
    std::optional<uint16_t> EstimatedStart(size_t nFrame) const;
    FrameState StateOf(size_t nFrame) const;
    // Whether a packet that comes late may yet complete the frame, or fill the gap before it.
    bool AwaitsLatePacket(size_t nFrame, FrameState state) const;
    size_t OverdueCount() const;
    // Whether a frame, or all that is held, has grown past what a sender ever puts there.
    bool HoldsTooMuch() const;
    // Whether packets are missing before the oldest frame, where the decoder cannot tell.
    bool FollowsUnseenLoss() const;
    size_t CountWithoutMedia(uint16_t usFrom, uint16_t usTo, const CRtpFrame& frame) const;
    // Stands for the frames of those packets.
    UnpackedFrame LostBeforeOldest() const;
    // Both work on the oldest frame. Nothing when buffers have run out.
    std::optional<UnpackedFrame> Unpack(CSimpleBufferPool& pool) const;
    void Finish(std::optional<UnpackedFrame> frame, std::vector<UnpackedFrame>& produced);
    // Where the oldest frame is to begin; the numbers before it without media no longer count.
    void StartNextAt(uint16_t usSeq);

    const IVideoUnpacker2Plugin* m_pPlugin = nullptr;
    CRtpFlow m_flow;
    size_t m_nFrameBytes = 0;                   // of the packets in m_frames
    std::deque<HeldPacket> m_held;              // out of line, as m_flow holds them back
    std::optional<UnpackedFrame> m_newFlowLoss; // stands for the stream before a new one, until produced
    std::deque<PendingRestart> m_restarts;      // oldest first, until the frames ready before each are produced
    bool m_bLastGivenUp = false;                // the loss before the oldest frame has been reported
    std::optional<UnpackedFrame> m_lastSuccess; // without its units
    std::optional<uint16_t> m_nextStart;        // estimated for the oldest frame
    std::vector<uint16_t> m_seqsWithoutMedia;   // from m_nextStart on, without repeats
};

// A frame is the packets of one time stamp.
class CVideoUnpacker2 final : public IVideoUnpacker2
{
public:
    CVideoUnpacker2() : IVideoUnpacker2("CVideoUnpacker2", true) {}

private:
    bool IsOlder(const RtpPacket& packet, const UnpackedFrame& lastSuccess, bool bNewest) const override;
    void Place(HeldPacket packet) override;
    bool Contradicts(const HeldPacket& ahead, const RtpPacket& beneath) const override;
    void DumpFrame(const CRtpFrame& frame, std::optional<uint16_t> estimatedStart) const override;
};

// For senders whose time stamps cannot be trusted: a frame runs from one marker bit to the next.
class CVideoUnpacker2_NoTs final : public IVideoUnpacker2
{
public:
    CVideoUnpacker2_NoTs() : IVideoUnpacker2("CVideoUnpacker2_NoTs", false) {}

private:
    bool IsOlder(const RtpPacket& packet, const UnpackedFrame& lastSuccess, bool bNewest) const override;
    void Place(HeldPacket packet) override;
    bool Contradicts(const HeldPacket& ahead, const RtpPacket& beneath) const override;
    void DumpFrame(const CRtpFrame& frame, std::optional<uint16_t> estimatedStart) const override;
};

} // namespace vantu
