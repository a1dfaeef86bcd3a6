#include "receive/room/rtp_flow.h"

#include "core/time/ntp.h"

#include <algorithm>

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
        const bool bSkips = m_newest && static_cast<uint16_t>(usSeq - m_newest->usSeq) > 1;
        m_beneath = !bSkips ? std::nullopt : m_beneath ? m_beneath : m_newest;
        m_newest = position;
        return bSkips ? Verdict::kAhead : Verdict::kNewest;
    }
    if (GoesOnBeneath(position))
        return Verdict::kBeneath;
    if (IsLate(position))
        return Verdict::kLate;

    // Either of the two may have come first.
    const auto pNeighbour = std::ranges::find_if(
        m_held, [&](const Position& held) { return Continues(held, position) || Continues(position, held); });
    if (pNeighbour == m_held.end()) {
        if (m_held.size() == kMaxHeld)
            m_held.pop_front();
        m_held.push_back(position);
        return Verdict::kHeld;
    }

    const bool bHeldFirst = Continues(*pNeighbour, position);
    const Position first = bHeldFirst ? *pNeighbour : position;
    const Position second = bHeldFirst ? position : *pNeighbour;
    // A pause keeps the numbers going, but for packets lost or still to come; a restart takes new ones, or sets the
    // time back.
    const auto usGap = static_cast<uint16_t>(first.usSeq - m_newest->usSeq);
    const bool bResumed =
        usGap > 0 && usGap <= kMaxDropout && (!m_bTimestamps || Distance(m_newest->ulTimestamp, first.ulTimestamp) > 0);
    m_beforePause = bResumed ? m_newest : std::nullopt;
    m_beneath.reset();
    m_newest = second;
    m_firstAfterJump = first;
    m_held.clear();
    return bResumed ? Verdict::kResumed : Verdict::kRestarted;
}

// The held packets that are not admitted are given up; the judge forgets them all.
bool CRtpFlow::Admits(uint16_t usSeq, uint32_t ulTimestamp) const
{
    const Position position{usSeq, ulTimestamp};
    const bool bFirst =
        m_firstAfterJump && m_firstAfterJump->usSeq == usSeq && m_firstAfterJump->ulTimestamp == ulTimestamp;
    return bFirst || (m_newest && (IsWithinReach(*m_newest, position) || Follows(*m_newest, position)));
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

// A packet of the newest number or before it cannot be of a later picture. After a pause, those of the pictures
// before it may still come.
bool CRtpFlow::IsLate(Position position) const
{
    if (IsWithinReach(*m_newest, position))
        return true;
    if (!m_bTimestamps || !m_beforePause)
        return false;
    const auto usBehind = static_cast<uint16_t>(m_newest->usSeq - position.usSeq);
    const int32_t lAfterNewest = Distance(m_newest->ulTimestamp, position.ulTimestamp);
    const int32_t lFromPause = Distance(m_beforePause->ulTimestamp, position.ulTimestamp);
    return usBehind <= kMaxMisorder && lAfterNewest <= 0 && lFromPause >= -kMaxTimestampStep &&
           lFromPause <= kMaxTimestampStep;
}

// The packets of the numbers skipped follow on from the stream as it was, whatever time stamp the packet ahead has.
// The one that takes the packet ahead's own number, next in line, is the stream's newest in its place.
bool CRtpFlow::GoesOnBeneath(Position position)
{
    if (!m_beneath || !Follows(*m_beneath, position))
        return false;
    const auto usBehind = static_cast<uint16_t>(m_newest->usSeq - position.usSeq);
    const bool bNextInLine = static_cast<uint16_t>(position.usSeq - m_beneath->usSeq) == 1;
    if (usBehind > kMaxMisorder || (usBehind == 0 && !bNextInLine))
        return false;
    if (usBehind == 0) {
        m_newest = position;
        m_beneath.reset();
    } else {
        m_beneath = position;
    }
    return true;
}

bool CRtpFlow::IsWithinReach(const Position& newest, Position position) const
{
    const auto usBehind = static_cast<uint16_t>(newest.usSeq - position.usSeq);
    if (usBehind > kMaxMisorder)
        return false;
    const int32_t lStep = Distance(newest.ulTimestamp, position.ulTimestamp);
    return !m_bTimestamps || (lStep >= -kMaxTimestampStep && lStep <= 0);
}

} // namespace vantu
