#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace vantu {

// Tells the packets of a room system's stream from those that do not belong to it: damaged ones, a hostile far end's,
// or the first ones of a stream that the far end has started anew under the same source. As RFC 3550 (appendix A.1)
// does with sequence numbers, a packet far from the stream is believed only once the next one follows on from it;
// where the time stamps can be trusted, they are held to the sequence in the same way. A packet a few numbers ahead is
// believed at once, but the packets of the numbers that it skipped go on with the stream beneath it: it may be a stray
// copy, and they are no new stream. The depacketiser's owner serialises the calls.
class CRtpFlow
{
public:
    enum class Verdict
    {
        kNewest,    // follows on from the stream
        kAhead,     // follows on from the stream, but for numbers skipped: believed until those say otherwise
        kLate,      // repeated, or reordered within reach
        kBeneath,   // late, and goes on from the stream before a packet ahead, which it overrules
        kHeld,      // out of line, until a packet follows on from it
        kResumed,   // a packet held and this one go on from the stream after a pause
        kRestarted, // a packet held and this one begin a new stream
    };

    // Enough for the first packets after a jump to come a place or two out of order. Beyond them, the packet held
    // longest is given up.
    static constexpr size_t kMaxHeld = 4;

    explicit CRtpFlow(bool bTimestamps) : m_bTimestamps(bTimestamps) {}

    Verdict Judge(uint16_t usSeq, uint32_t ulTimestamp);
    // The next packet is the stream's first again, wherever it lies.
    void Forget() { *this = CRtpFlow(m_bTimestamps); }
    // After a pause or a restart: whether a packet that was held belongs to the stream as it goes on now.
    bool Admits(uint16_t usSeq, uint32_t ulTimestamp) const;

private:
    struct Position
    {
        uint16_t usSeq;
        uint32_t ulTimestamp;
    };

    bool Follows(const Position& from, Position to) const;
    bool Continues(const Position& from, Position to) const;
    bool IsLate(Position position) const;
    bool IsWithinReach(const Position& newest, Position position) const;
    bool GoesOnBeneath(Position position);

    bool m_bTimestamps;
    std::optional<Position> m_newest;
    std::optional<Position> m_beforePause;    // the newest before the last pause, whose late packets still count
    std::optional<Position> m_firstAfterJump; // of the two that confirmed the last pause or restart
    std::optional<Position> m_beneath;        // the stream's newest of the numbers that the newest skipped
    std::deque<Position> m_held;              // oldest first
};

} // namespace vantu
