#pragma once

#include <cstdint>
#include <optional>

namespace vantu {

// Tells the packets of a room system's stream from those that do not belong to it: damaged ones, a hostile far end's,
// or the first ones of a stream that the far end has started anew under the same source. As RFC 3550 (appendix A.1)
// does with sequence numbers, a packet far from the stream is believed only once the next one follows on from it;
// where the time stamps can be trusted, they are held to the sequence in the same way. The depacketiser's owner
// serialises the calls.
class CRtpFlow
{
public:
    enum class Verdict
    {
        kNewest,    // follows on from the stream
        kLate,      // repeated, or reordered within reach
        kHeld,      // out of line, until a packet follows on from it
        kResumed,   // the packet held and this one go on from the stream after a pause
        kRestarted, // the packet held and this one begin a new stream
    };

    explicit CRtpFlow(bool bTimestamps) : m_bTimestamps(bTimestamps) {}

    Verdict Judge(uint16_t usSeq, uint32_t ulTimestamp);

private:
    struct Position
    {
        uint16_t usSeq;
        uint32_t ulTimestamp;
    };

    bool Follows(const Position& from, Position to) const;
    bool Continues(const Position& from, Position to) const;
    bool IsLate(Position position) const;

    bool m_bTimestamps;
    std::optional<Position> m_newest;
    std::optional<Position> m_held;
};

} // namespace vantu
