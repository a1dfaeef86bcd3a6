#pragma once

#include "send/control/level_ladder.h"

#include <optional>

namespace vantu {

// The limits on the level that the subscription and the capture set, and with the processor's the level threshold,
// their minimum. The threshold is unknown, and so nothing is configured, until there is a subscription. When no level
// fits the capture, this also makes up a level of its own. The encode controller owns it and calls it from its
// owner's one thread.
class CLevelLimits
{
public:
    // For a new ladder: every limit unknown, and the capture to be fitted again.
    void Forget();
    // False when the level is the one subscribed to already.
    bool Subscribe(uint32_t uiLevel);

    // The capture format, as the owner last gave it.
    Resolution RawSize() const { return m_rawSize; }
    float RawFps() const { return m_fRawFps; }
    void SetRawFormat(Resolution size, float fFps);
    void SetRawFps(float fFps) { m_fRawFps = fFps; }
    bool NeedsFit(Resolution size) const { return size != m_rawSize || m_bCaptureLimitStale; }
    // Sets the capture limit for this size and gives how many levels fit it.
    uint32_t FitCapture(const CLevelLadder& ladder, Resolution size);

    // The highest level that subscription and capture allow, and the largest top size that it has reached.
    uint32_t Wanted() const { return std::min(m_uiCaptureLevelThreshold, m_uiSubLevelThreshold); }
    void UpdateMaxReach(const CLevelLadder& ladder);
    Resolution MaxReach() const { return m_maxReachSize; }
    bool IsAtMaxReach() const { return m_bCurMaxVideoSize; }

    // The threshold is the lowest of the three.
    void SetPerfLimit(uint32_t uiPerfLevel) { m_uiLevelThreshold = std::min(uiPerfLevel, Wanted()); }
    bool IsKnown() const { return m_uiLevelThreshold != kNoLevel; }
    uint32_t Threshold() const { return m_uiLevelThreshold; }
    uint32_t Subscribed() const { return m_uiSubLevelThreshold; }
    uint32_t Capture() const { return m_uiCaptureLevelThreshold; }

    // No level fits the capture.
    bool InCaptureException() const { return m_bEnterCaptureException; }
    // One layer of the capture size, or of half of it, for what the network leaves; none while the last one still
    // fits that well enough.
    std::optional<EncodeParam> NewExceptionLevel(uint64_t ullUsableBitrate);

private:
    Resolution m_rawSize;
    float m_fRawFps = 0;
    uint32_t m_uiSubLevelThreshold = kNoLevel;
    uint32_t m_uiCaptureLevelThreshold = kNoLevel;
    uint32_t m_uiLevelThreshold = kNoLevel;
    bool m_bCaptureLimitStale = false;
    bool m_bEnterCaptureException = false;
    uint32_t m_ulExceptionBitrate = 0;
    Resolution m_maxReachSize;
    bool m_bCurMaxVideoSize = false;
};

} // namespace vantu
