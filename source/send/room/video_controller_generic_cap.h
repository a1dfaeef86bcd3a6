#pragma once

#include "send/control/encode_controller.h"
#include "send/room/generic_cap_controller.h"

namespace vantu {

// Steers the camera stream to a room system: the capability picks a picture size, and an embedded controller walks a
// ladder of bit and frame rates that is made for that size.
class CVideoControllerGenericCap final : public CGenericCapController
{
public:
    static SizeRange GetMaximumSize(const H264Capability::CodecCap& capability);

    CVideoControllerGenericCap();
    void Init(uint32_t ulProfile);

    // The rate of all frames, and that of the frames which are not repeats. A change of rate alone shows in the
    // current configuration at once.
    void UpdateRawVideoFormat(Resolution size, float fFramerate);
    void UpdateActualFps(float fFramerate);

    // True when the level has fallen, and the owner should empty its send switch.
    [[nodiscard]] bool UpdateSwitchFeedback(const SwitchFeedback& feedback);
    void UpdateFrameQpInfo(const EncodedLayer& picture);
    void UpdatePerfCtrlInfo(const PerfCtrlInfo& info);

private:
    static Resolution ChooseVideoSize(const DecoderLimits& limits, float fMaxFPS);

    [[nodiscard]] bool BuildConfig() override;
    void UpdateSize() override;
    bool HasInputRates() const override { return m_fFramerate > 0 && m_fActualFramerate > 0; }
    void OnBitrateLimitChanged() override;

    // Gives the highest level that is no larger than the size.
    uint32_t BuildLadder(Resolution size);
    const EncodeConfig* CurrentLadderConfig();
    float LayerRate(const EncodeConfig& ladderConfig) const;

    CEncodeController m_controller;
    float m_fFramerate = 0;
    float m_fActualFramerate = 0;
    Resolution m_chosenSize;
    uint32_t m_uiVideoHardCodeBitrate = 0;
    uint32_t m_uiVideoHardCodeFps = 0;
};

} // namespace vantu
