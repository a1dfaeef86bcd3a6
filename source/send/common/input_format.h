#pragma once

#include "core/time/frame_rate_counter.h"
#include "core/trace.h"
#include "send/control/encode_config.h"
#include "vantu/video_frame.h"

namespace vantu {

inline Resolution SizeOf(const VideoRegion& region)
{
    return {region.ulWidth, region.ulHeight};
}

// The meter's rate, or the fallback while it has none.
inline float RateOr(float fMeasured, float fFallback)
{
    return fMeasured < 0 ? fFallback : fMeasured;
}

// Remembers the input size and rate that a controller was last told. Each operation takes and traces a change, and says
// whether there was one.
class CInputFormat
{
public:
    [[nodiscard]] bool UpdateSize(const TraceSite& site, Resolution size)
    {
        if (size == m_size)
            return false;
        site.Info("size change.from %d,%d to %d,%d.", m_size.ulWidth, m_size.ulHeight, size.ulWidth, size.ulHeight);
        m_size = size;
        return true;
    }

    [[nodiscard]] bool UpdateRate(const TraceSite& site, float fFps, const char* szName = "fps")
    {
        if (fFps <= 0 || (fFps >= m_fFps * (1 - kJitter) && fFps <= m_fFps * (1 + kJitter)))
            return false;
        site.Info("%s change.from %f to %f.", szName, m_fFps, fFps);
        m_fFps = fFps;
        return true;
    }

    // The next frame counts as a change of both.
    void Reset() { *this = {}; }

private:
    static constexpr float kJitter = 0.05f;

    Resolution m_size;
    float m_fFps = CFrameRateCounter::kUnknownRate;
};

} // namespace vantu
