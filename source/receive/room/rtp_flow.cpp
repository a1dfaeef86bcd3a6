#include "receive/room/rtp_flow.h"

#include "core/time/ntp.h"

namespace vantu {
namespace {

// A reordering that a receiver puts up with, and a loss after which the frames in between are gone anyway. A packet
// further away, either way, is held until the next one follows on from it.
constexpr uint16_t kMaxMisorder = 100;
constexpr uint16_t kMaxDropout = 100;

// How far the time stamps of neighbours in the sequence may lie apart. A sender that is slower than one picture a
// second has each jump checked by the packet after it, so that a picture of one packet waits for the next one, while
// a copy of a packet seconds or hours off is never taken.
constexpr int32_t kMaxTimestampStep = kVideoClockRate;

int32_t Distance(uint32_t ulFrom, uint32_t ulTo)
{
    return static_cast<int32_t>(ulTo - ulFrom);
}

} // namespace

CRtpFlow::Verdict CRtpFlow::Judge(uint16_t usSeq, uint32_t ulTimestamp)
{
    const Position position{usSeq, ulTimestamp};
    if (!m_newest || Follows(*m_newest, position)) {
        m_newest = position;
        return Verdict::kNewest;
    }
    if (IsLate(position))
        return Verdict::kLate;
    if (!m_held || !Continues(*m_held, position)) {
        m_held = position;
        return Verdict::kHeld;
    }

    // A pause keeps the numbers going; a restart takes new ones, or sets the time back.
    const bool bResumed = m_held->usSeq == static_cast<uint16_t>(m_newest->usSeq + 1) &&
                          Distance(m_newest->ulTimestamp, m_held->ulTimestamp) > 0;
    m_newest = position;
    m_held.reset();
    return bResumed ? Verdict::kResumed : Verdict::kRestarted;
}

bool CRtpFlow::Follows(const Position& from, Position to) const
{
    const auto usGap = static_cast<uint16_t>(to.usSeq - from.usSeq);
    if (usGap == 0 || usGap > kMaxDropout)
        return false;
    const int32_t lStep = Distance(from.ulTimestamp, to.ulTimestamp);
    return !m_bTimestamps || (lStep >= -kMaxTimestampStep && lStep <= kMaxTimestampStep);
}

// However slow the sender, the next number with a time stamp that does not go back.
bool CRtpFlow::Continues(const Position& from, Position to) const
{
    return to.usSeq == static_cast<uint16_t>(from.usSeq + 1) &&
           (!m_bTimestamps || Distance(from.ulTimestamp, to.ulTimestamp) >= 0);
}

// A packet of the newest number or before it cannot be of a later picture.
bool CRtpFlow::IsLate(Position position) const
{
    const auto usBehind = static_cast<uint16_t>(m_newest->usSeq - position.usSeq);
    if (usBehind > kMaxMisorder)
        return false;
    const int32_t lStep = Distance(m_newest->ulTimestamp, position.ulTimestamp);
    return !m_bTimestamps || (lStep >= -kMaxTimestampStep && lStep <= 0);
}

} // namespace vantu
