#pragma once

#include "core/time/rate_limit.h"
#include "send/control/link_feedback.h"
#include "send/room/generic_cap_controller.h"

namespace vantu {

// Steers the content stream to a room system. It takes the largest picture that the capability allows at a low frame
// rate, and gives up bit rate and frame rate, a step a second, while the stream does not fit the bandwidth.
class CAsControllerGenericCap final : public CGenericCapController
{
public:
    static SizeRange GetMaximumSize(const H264Capability::CodecCap& capability, bool b239Flag);

    CAsControllerGenericCap();
    void Init();

    void UpdateRawVideoFormat(Resolution size, float fFramerate);
    // The feedback needs a total.
    void UpdateSwitchFeedback(const SwitchFeedback& feedback);
    void UpdateLevelTuneStatus(bool bCongested, uint32_t uiPassRate);

private:
    static Resolution FindMaxSupportSize(const DecoderLimits& limits, bool b239Flag, float fMaxFPS);

    [[nodiscard]] bool BuildConfig() override;
    void UpdateSize() override { GetLimitSizeAndFps(FindMaxSupportSize(Limits(), m_b239Flag, m_custom.MaxFPS)); }
    bool HasInputRates() const override { return m_fOrgFramerate > 0; }

    void GetLimitSizeAndFps(Resolution maxSupportSize);
    float GetTargetFps() const;

    float m_fOrgFramerate = 0;
    Resolution m_limitSize;
    float m_fLimitFps = 0;
    uint32_t m_uiAsHardCodeMaxRef = 0;

    int m_iCurLevel = 0; // the higher, the poorer
    CRateLimit m_stepsToBetter;
    CRateLimit m_stepsToPoorer;
};

} // namespace vantu
