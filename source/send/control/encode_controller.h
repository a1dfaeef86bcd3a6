#pragma once

#include "send/control/encoded_layer.h"
#include "send/control/gop_structure_cal.h"
#include "send/control/link_feedback.h"
#include "send/control/perf_steps.h"
#include "send/control/qp_history.h"

namespace vantu {

// The profile of a channel on a mobile device: it starts in low-complexity mode and asks for the hardware codec.
constexpr uint32_t kProfileMobile = 1;

enum class Link
{
    kUp,
    kDown,
};

// Chooses the level of the host's ladder to encode at, and turns it into the codec's configuration.
//
// Three limits give the level threshold: what receivers subscribe to, what the capture is large enough for, and what
// the processor manages. Below it the level follows the bandwidth and the share of bytes that pass the send switches,
// and the quantisers that the encoder reports scale each layer's bit rate. Nothing is produced until there is a ladder
// and a subscription. The owner calls from one thread at a time.
//
// The operations are defined in encode_controller.cpp and in its _network, _quality, _perf, _gop and _config files.
class CEncodeController
{
public:
    enum LevelStatus
    {
        kStatusUp = 0,
        kStatusDown = 1,
        kStatusSteady = 2,
        kStatusQuality = 3, // long at the threshold with bits to spare
    };

    CEncodeController();
    virtual ~CEncodeController() = default;

    void Init(uint32_t ulProfile);

    // The ladder and its limits. A new ladder forgets the limits; the same one again changes nothing and gives false.
    bool SetEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info);
    bool UpdateLevelThresold(uint32_t uiLevelThreshold);
    // False without a subscription, or when even the lowest level is larger than the capture.
    virtual bool UpdateRawVideoFormat(Resolution size, float fFps);
    void UpdatePerfCtrlInfo(const PerfCtrlInfo& info);
    // Encodes at this level whatever the limits and the network say, until the next ladder.
    void SetFixedLevel(uint32_t uiLevel);

    // Feedback.
    virtual void UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss, Link link);
    void UpdateMaxSpatialNetworkBandwidth(uint32_t ulBandwidth);
    // True when the owner should empty its send switch, which this class never asks for.
    virtual bool UpdateSwitchFeedback(const SwitchFeedback& feedback, Link link);
    void BaseFrameDropped(Link link);
    void UpdateFrameQpInfo(std::span<const EncodedLayer> layers);

    // These choose the temporal structure with kConnectFecCoupled, and do nothing otherwise.
    void UpdateRtt(uint32_t ulRttMs);
    void UpdateFecLevel(uint16_t usLossClass);
    void UpdateFecFlag(bool bFecSent);
    void UpdateFecProtectType(uint32_t ulType);
    // The fixed FEC level of a temporal layer, or kNoFecLevel.
    int8_t GetProtectLevel(uint8_t uTemporalId) const;

    // Hints; a change brings a new configuration.
    void UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType);
    void SetSenderMobile3GNetwork(bool bFlag);
    void SetReceiverMobile3GNetwork(bool bFlag);
    void SetVideoSourceProfile(uint32_t ulProfile);
    void SetFaceBeautificationFlag(bool bFlag);
    void SetHardWareHighProfile(bool bFlag);
    void EnableHardwareAcceleration(bool bEnable);
    void EnablePeriodIdr(bool bEnable);
    void SetInitialPerfLevel(int32_t iLevel);
    void SetRecordSelfFlag(bool bFlag) { m_hints.bRecordSelf = bFlag; } // only traced

    // Both give the controller's one configuration record or null: the first only when it has just been rebuilt.
    const EncodeConfig* GetNewEncodeParam();
    const EncodeConfig* GetCurrentEncodeLevel(uint32_t* pulLevel = nullptr);

    bool IsUpdateDue() const { return m_state.bUpdateParam; }
    LevelStatus GetLevelStatus() const { return m_LevelStatus; }

protected:
    // Where the controller stands. Copying it back undoes a level change.
    struct LevelState
    {
        uint32_t uiCurLevel = kNoLevel;
        uint32_t uiTargetLevel = kNoLevel;
        std::optional<uint32_t> lastUpTime;
        std::optional<uint32_t> lastDownTime;
        bool bQualityMode = false;
        bool bUpdateParam = true; // a new configuration is due
    };

    // What a subclass may want otherwise.
    struct Policy
    {
        const char* szName = "CEncodeController";
        uint32_t ulBandwidthRatio = 95; // percent of the bandwidth to plan with
        uint32_t uiDownDeltaLevel = 4;  // the most levels that a poor pass rate takes away at once
        bool bAllowCaptureException = true;
        bool bResetFactorsOnSubscription = true;
    };

    static constexpr uint32_t kShortWindowMs = 2000;

    // Fills m_config.
    virtual void TransformParamToConfig(const EncodeParam& level);
    // Its steps, in their order.
    void StartConfig(int64_t llSourceLevel);
    void ChooseGopSize(const EncodeParam& level);
    LayerEncodeConfig& AddLayer(const EncodeParam& level, uint32_t ulLayer, float fFps);
    void FinishConfig();

    bool HasLevels() const { return m_uiLevelThreshold != kNoLevel; }
    bool IsFecCoupled() const { return m_info.ulConnectType == kConnectFecCoupled; }
    bool HasTemporalLayers() const { return m_info.ulConnectType != kConnectNoTemporalLayers; }
    bool IsSingleLayer() const { return m_info.ulSingleLayerCodingFlag != 0; }
    int8_t GopTemporalLayers() const;
    const CLinkFeedback& Feedback(Link link) const { return m_links[static_cast<size_t>(link)]; }
    uint32_t PassRate(uint32_t ulWindowMs) const;
    uint32_t CalculateLevelByBandwidth(uint32_t uiMaxLevel);
    uint32_t ApplyTargetLevel(uint32_t uiTarget, uint32_t uiFrom, uint32_t uiCap);

    Policy m_policy;
    CLevelLadder m_ladder;
    EncodeControllerInfo m_info{};
    Resolution m_rawSize;
    float m_fRawFps = 0;
    uint32_t m_uiSubLevelThreshold = kNoLevel;
    uint32_t m_uiLevelThreshold = kNoLevel;
    LevelState m_state;
    LevelStatus m_LevelStatus = kStatusSteady;
    std::array<CQpHistory, kMaxSpatialLayers> m_qp;
    CGopStructureCal m_gop;
    COwnedEncodeConfig m_config;

private:
    static constexpr uint32_t kLongWindowMs = 5000;
    static constexpr uint32_t kUpPassRate = 98; // the level rises only above this

    struct Hints
    {
        uint32_t ulWorstReceiverProfile = 0;
        uint32_t ulWorstReceiverPerfType = 3;
        uint32_t ulVideoSourceProfile = 1;
        bool bSender3G = false;
        bool bReceiver3G = false;
        bool bFaceBeautification = false;
        bool bPeriodIdr = false;
        bool bRecordSelf = false;
    };

    struct Hardware
    {
        bool bAllowed = false;
        bool bHighProfile = false;
        bool bInUse = false;
        std::optional<uint32_t> lastChange;
    };

    // The results of the last CalculateLevelByBandwidth, for the traces.
    struct BandwidthLevels
    {
        uint32_t uiLevelByBw = kInitialBandwidth;
        std::array<uint32_t, 2> byLink{kInitialBandwidth, kInitialBandwidth};
        uint32_t uiLevelByMaxSLevel = kInitialBandwidth;
    };

    // Limits
    uint32_t WantedLevel() const;
    void UpdateLimits();
    void UpdateMaxReach(uint32_t uiLevel);
    void TuneSubChangeLevel();
    bool FitCapture(Resolution size);
    void RefreshFrameRates();
    void MoveToTarget();

    // Network
    std::span<const CLinkFeedback> LinksInUse() const;
    void FollowSwitchFeedback(const SwitchFeedback& report, Link link);
    void StartStepTimes();
    uint32_t UpWindowMs() const;
    void UpdateLevelStatus(bool bDropped);
    LevelStatus StatusAfterGoodSpell(uint32_t ulNow) const;
    void CalculateTargetLevel(uint32_t uiDownPassrate);
    bool SettleLevel(uint32_t uiTarget);
    uint32_t DownLevelByPassRate(uint32_t uiPassRate) const;
    uint32_t UpLevelDelta(uint32_t uiLevelByBandwidth) const;
    uint32_t TracedDownlinkLevel() const;

    // Quality
    void ResetAverageQpStatistic();
    bool UpdateEncodeParamsFromQpInfo(uint32_t& uiTarget, uint32_t& uiCur);
    BitrateFactors FactorsAtThreshold(uint32_t uiLevel) const;
    BitrateFactors FactorsOnTheWay(uint32_t uiLevel, bool bFalling) const;
    bool IsBandwidthEnough(uint32_t uiLevel, const BitrateFactors& factors) const;

    // Performance and hardware
    void FollowPerfProfile(uint32_t ulProfile);
    void RememberProvenSize();
    bool CheckLevelDownByPerfLevel();
    bool CheckLevelDownByBandwidth();
    bool UpdateHardwareUse(bool bTurnOn);

    // Temporal structure
    std::optional<uint32_t> CheckGopChangedStatus();
    bool CheckGopChangedStatus(float fFps);
    template <class T>
    void SetGopInput(T& input, T value, const char* szOperationAndInput);
    void UpdateProtectLevelArray();

    // Configuration
    template <class T>
    bool SetHint(T& hint, T value);
    bool ConfigureCaptureException();
    bool ConfigureFixedLevel();
    bool ConfigureTargetLevel();
    int64_t SourceLevel() const;
    int8_t TemporalLayers(float fFps) const;
    uint32_t Complexity(uint32_t ulLayer, Resolution size) const;
    void TraceControlInfo(bool bForce);
    void TraceLinks() const;
    void TraceLayer(const char* szOperation, uint32_t ulLayer) const;

    uint32_t m_ulProfile = 0;
    Hints m_hints;

    uint32_t m_uiCaptureLevelThreshold = kNoLevel;
    bool m_bCaptureLimitStale = false;
    bool m_bEnterCaptureException = false; // no level fits the capture, so the controller makes up its own
    uint32_t m_ulExceptionBitrate = 0;
    Resolution m_maxReachSize;
    bool m_bCurMaxVideoSize = false;
    std::optional<uint32_t> m_settedLevel;

    CPerfSteps m_perf{m_ladder};
    uint32_t m_ulLastPerfProfile = kPerfHeadroom;
    bool m_bEnterLowCplxMode = false;
    Hardware m_hardware;

    std::array<CLinkFeedback, 2> m_links;
    uint32_t m_ulMaxSpatialBandwidth = 1'024'000'000;
    BandwidthLevels m_bandwidthLevels;

    uint32_t m_uiCurGopSize = 1;
    int8_t m_iConfiguredTemporalLayers = 0;
    bool m_bProtectLevelsStale = false;

    bool m_bEncodeConfigValid = false;
    uint32_t m_uiConfiguredLevel = kNoLevel;
    uint32_t m_ulLastTraceTime = 0;
};

} // namespace vantu
