#pragma once

#include "core/trace.h"
#include "send/control/encode_config.h"
#include "send/room/h264_levels.h"

#include <optional>

namespace vantu {

// The parameters of an H.241 capability, in the order in which they are to be set: a profile forgets the level, and a
// level everything after it.
enum H264Capabilities : uint32_t
{
    kCapProfile,
    kCapLevel,
    kCapMaxMBPS,
    kCapMaxFS,
    kCapMaxDPB,
    kCapMaxBR,
    kCapMaxStaticMBPS,
    kCapMaxRcmdNalUnitSize,
    kCapMaxNalUnitSize,
    kCapSampleAspectRatioSupported,
    kCapAdditionalModesSupported,
    kCapAdditionalDisplayCapabilities,
    kCapMaxFPS, // in hundredths
};

constexpr uint32_t kDefaultNalUnitSize = 1100;
constexpr Resolution kSizeCif{352, 288};

// The pictures that are worth giving to a sender.
struct SizeRange
{
    Resolution largest;
    Resolution smallest;
};

// What the camera and content controllers of a room-system sender share: the far end's capability, the host's bit
// rate, and the plain one-layer configuration that both produce. The owner calls from one thread at a time.
class CGenericCapController
{
public:
    virtual ~CGenericCapController() = default;

    void SetCodecCapability(H264Capabilities capa, uint32_t uiVal);
    void Set239Flag(bool b239Flag);
    // In bit/s; 0 leaves only the capability's limit.
    void SetMaxBitrate(uint32_t uiBandwidth);
    uint32_t GetLimitedBitrate() const;

    // Both give the controller's one configuration record or null: the first only when it has just been rebuilt.
    const EncodeConfig* GetNewEncodeParam();
    const EncodeConfig* GetCurrentEncodeConfig() const { return m_bConfigValid ? &m_config : nullptr; }

protected:
    // What lies beyond the level; 0 where the far end has named nothing.
    struct CustomLimits : DecoderLimits
    {
        uint32_t MaxCBP = 0;
        uint32_t MaxStaticMBPS = 0;
        uint32_t MaxRcmdNalUnitSize = kDefaultNalUnitSize;
        uint32_t MaxNalUnitSize = kDefaultNalUnitSize;
        uint32_t SampleAspectRatioSupported = 0;
        float MaxFPS = 0;
    };

    CGenericCapController(const char* szClass, TraceLevel flagTraceLevel)
        : m_trace{this, szClass}, m_flagTraceLevel(flagTraceLevel)
    {}

    // Called only with a profile, a level and a raw size. False when m_config stays as it is.
    [[nodiscard]] virtual bool BuildConfig() = 0;
    // Comes before BuildConfig whenever m_bSizeUpdate was set.
    virtual void UpdateSize() = 0;
    virtual bool HasInputRates() const = 0;
    virtual void OnBitrateLimitChanged() {}

    // A key of the debugging file; 0 without it.
    uint32_t ReadOverride(const char* szSection, const char* szKey, const char* szMember) const;
    // True when the size is new.
    bool StoreRawSize(Resolution size);
    DecoderLimits Limits() const { return LevelAt(*m_levelRow).limits.RaisedTo(m_custom); }
    // The rate, within the far end's highest if it has named one.
    static float LimitRate(float fFps, float fMaxFPS) { return fMaxFPS > 0 ? std::min(fFps, fMaxFPS) : fFps; }

    // The steps of BuildConfig. The layer's size is replaced where m_hardCodeSize says so.
    void StartConfig(tovConnectMode mode, float fInputFps, float fActualFps);
    LayerEncodeConfig& AddLayer(Resolution size, float fFps, uint32_t ulBitrate);

    const TraceSite m_trace;
    CustomLimits m_custom;
    bool m_b239Flag = false;
    Resolution m_rawSize;
    Resolution m_hardCodeSize;
    COwnedEncodeConfig m_config;

    bool m_bChanged = false;           // BuildConfig is due
    bool m_bCapabilityChanged = false; // since the last configuration
    bool m_bSizeUpdate = false;

private:
    [[nodiscard]] bool StoreCapability(H264Capabilities capa, uint32_t uiVal);
    void RaiseLimit(uint32_t DecoderLimits::*pLimit, uint32_t uiValue);

    const TraceLevel m_flagTraceLevel;
    uint32_t m_profile_idc = 0;
    std::optional<uint8_t> m_levelRow;
    uint32_t m_uiBandwidth = 0;
    bool m_bConfigValid = false;
};

} // namespace vantu
