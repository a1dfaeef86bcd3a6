#pragma once

#include <algorithm>

namespace vantu::codec {

// Picks an evenly spread share of the frames that go by. Frames carry no time, so it counts them.
class CFramePacer
{
public:
    // Once for every frame, with the wanted rate divided by the rate of the frames.
    void Advance(float share)
    {
        m_credit = IsDue()
                       ? 1
                       : m_credit + std::min(share, 1.0f); // A turn that is not taken is kept, but turns do not add up.
    }

    bool IsDue() const { return m_credit >= 1 - kRoundingSlack; }

    // Taking a turn early starts the wait afresh.
    void Take() { m_credit = std::max(m_credit - 1, 0.0f); }

private:
    static constexpr float kRoundingSlack = 1e-4f;

    float m_credit = 1;
};

} // namespace vantu::codec
