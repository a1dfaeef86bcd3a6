#pragma once

#include "send/control/config_builder.h"
#include "send/control/encoded_layer.h"
#include "send/control/gop_control.h"
#include "send/control/hardware_switch.h"
#include "send/control/level_limits.h"
#include "send/control/level_state.h"
#include "send/control/network_feedback.h"
#include "send/control/perf_control.h"
#include "send/control/qp_factors.h"

namespace vantu {

// What a subclass of the encode controller may want otherwise.
struct EncodeControllerPolicy
{
    const char* szName = "CEncodeController";
    uint32_t ulBandwidthRatio = 95; // percent of the bandwidth to plan with
    uint32_t uiDownDeltaLevel = 4;  // the most levels that a poor pass rate takes away at once
    bool bAllowCaptureException = true;
    bool bResetFactorsOnSubscription = true;
};

// Chooses the level of the host's ladder to encode at, and turns it into the codec's configuration.
//
// Three limits give the level threshold: what receivers subscribe to, what the capture is large enough for, and what
// the processor manages. Below it the level follows the bandwidth and the share of bytes that pass the send switches,
// and the quantisers that the encoder reports scale each layer's bit rate. Nothing is produced until there is a ladder
// and a subscription. The owner calls from one thread at a time.
//
// Each job has a class of its own, which traces on the controller's behalf: the limits (CLevelLimits), where the
// level stands and how pass rates move it (CLevelState), what the links report (CNetworkFeedback), the quantisers'
// bit-rate factors (CQpFactors), the temporal structure (CGopControl), processor load (CPerfControl), hardware coding
// (CHardwareSwitch) and the configuration record (CConfigBuilder). The controller's operations take an owner's call to
// the jobs that it concerns, and hand each what it needs of the others. The feedback operations are defined in
// encode_controller_feedback.cpp.
class CEncodeController
{
public:
    using LevelStatus = CLevelState::LevelStatus;
    using enum CLevelState::LevelStatus;

    explicit CEncodeController(const EncodeControllerPolicy& policy = {});
    virtual ~CEncodeController() = default;

    void Init(uint32_t ulProfile);

    // The ladder and its limits. A new ladder forgets the limits; the same one again changes nothing and gives false.
    [[nodiscard]] bool SetEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info);
    [[nodiscard]] bool UpdateLevelThresold(uint32_t uiLevelThreshold);
    // False without a subscription, or when even the lowest level is larger than the capture.
    [[nodiscard]] virtual bool UpdateRawVideoFormat(Resolution size, float fFps);
    void UpdatePerfCtrlInfo(const PerfCtrlInfo& info);
    // Encodes at this level whatever the limits and the network say, until the next ladder.
    void SetFixedLevel(uint32_t uiLevel) { m_state.Fix(uiLevel); }

    // Feedback.
    virtual void UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss, Link link);
    void UpdateMaxSpatialNetworkBandwidth(uint32_t ulBandwidth);
    // True when the owner should empty its send switch, which this class never asks for.
    virtual bool UpdateSwitchFeedback(const SwitchFeedback& report, Link link);
    void BaseFrameDropped(Link link);
    void UpdateFrameQpInfo(std::span<const EncodedLayer> layers);

    // These choose the temporal structure with kConnectFecCoupled, and do nothing otherwise.
    void UpdateRtt(uint32_t ulRttMs);
    void UpdateFecLevel(uint16_t usLossClass);
    void UpdateFecFlag(bool bFecSent);
    void UpdateFecProtectType(uint32_t ulType);
    // The fixed FEC level of a temporal layer, or kNoFecLevel.
    int8_t GetProtectLevel(uint8_t uTemporalId) const { return m_gop.ProtectLevel(uTemporalId); }

    // Hints; a change brings a new configuration.
    void UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType);
    void SetSenderMobile3GNetwork(bool bFlag);
    void SetReceiverMobile3GNetwork(bool bFlag);
    void SetVideoSourceProfile(uint32_t ulProfile);
    void SetFaceBeautificationFlag(bool bFlag);
    void SetHardWareHighProfile(bool bFlag);
    void EnableHardwareAcceleration(bool bEnable);
    void EnablePeriodIdr(bool bEnable);
    void SetInitialPerfLevel(int32_t iLevel) { m_perf.SetInitialPerfLevel(iLevel); }
    void SetRecordSelfFlag(bool bFlag) { m_config.SetHint(&CConfigBuilder::Hints::bRecordSelf, bFlag); }

    // Both give the controller's one configuration record or null: the first only when it has just been rebuilt.
    const EncodeConfig* GetNewEncodeParam();
    const EncodeConfig* GetCurrentEncodeLevel(uint32_t* pulLevel = nullptr);

    bool IsUpdateDue() const { return m_state.IsUpdateDue(); }
    LevelStatus GetLevelStatus() const { return m_state.Status(); }

protected:
    // Fills the configuration record.
    virtual void TransformParamToConfig(const EncodeParam& level);
    // Its steps that a subclass shares.
    void ChooseGopSize(const EncodeParam& level);
    LayerEncodeConfig& AddLayer(const EncodeParam& level, uint32_t ulLayer, float fFps);
    void FinishConfig();

    // The highest level up to the threshold that the links, and the largest layer's bandwidth, allow.
    uint32_t LevelByBandwidth() { return m_network.LevelByBandwidth(m_limits.Threshold()); }

    // The policy's uiDownDeltaLevel may change as a subclass sees the network; the rest is fixed at construction.
    EncodeControllerPolicy m_policy;
    const TraceSite m_trace{this, "CEncodeController", nullptr};
    const TraceSite m_named{this, m_policy.szName, nullptr};
    EncodeControllerInfo m_info{};
    CLevelLadder m_ladder;
    CLevelLimits m_limits;
    CLevelState m_state{m_ladder, m_trace};
    CNetworkFeedback m_network{m_ladder, m_info, m_policy.ulBandwidthRatio, m_trace};
    CQpFactors m_quality{m_ladder, m_info, m_trace, m_named};
    CGopControl m_gop{m_info, m_trace, m_named};
    CPerfControl m_perf{m_ladder, m_trace};
    CHardwareSwitch m_hardware{m_ladder, m_trace};
    CConfigBuilder m_config{m_info, m_trace};

private:
    // False when no level fits the capture.
    [[nodiscard]] bool FitCapture(Resolution size);
    // Keeps an owner's hint; one that changed brings a new configuration. True when it changed.
    template <class T>
    bool FollowHint(T CConfigBuilder::Hints::*pHint, T value)
    {
        if (!m_config.SetHint(pHint, value))
            return false;
        m_state.RequestUpdate();
        return true;
    }
    void FollowPerfProfile(uint32_t ulProfile);
    // Lets the quantisers, the bandwidth and the hardware switch have their say on a target, then goes there.
    // True when that changed anything.
    bool SettleLevel(uint32_t uiTarget);
    void FollowGop(const CGopControl::Check& check);
    void TraceControlInfo(bool bForce);

    uint32_t m_ulLastTraceTime = 0;
};

} // namespace vantu
