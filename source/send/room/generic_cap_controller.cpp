/*
 * Collects what the far end can decode and what the link can carry, and hands out a new encoder
 * configuration when something has changed. Setters store values and raise flags, and
 * GetNewEncodeParam does the work when it is polled, calling the derived class for the size and
 * for the layer settings. Capabilities depend on their order: a profile discards the level, and a
 * level discards the custom limits, so they must arrive as profile, level, limits.
 */
#include "send/room/generic_cap_controller.h"

#include "send/room/config_parser.h"

#include <cstdlib>
#include <utility>

namespace vantu {
namespace {

// The coded picture buffer grows with the bit rate, from that of level 1.2.
constexpr uint32_t kCpbBaseBitrate = 384'000;
constexpr uint32_t kCpbBaseBits = 1'000'000;

constexpr float kMaxFpsUnits = 100;

bool DecidesSize(H264Capabilities capa)
{
    // The range test relies on the order of the enumerators, so a new one placed between these two
    // would also trigger a size update.
    return (capa >= kCapLevel && capa <= kCapMaxStaticMBPS) || capa == kCapMaxFPS;
}

tovProfile CodecProfile(uint32_t profile_idc)
{
    return profile_idc == kProfileIdcBaseline ? kTovProfileBaseline
           : profile_idc == kProfileIdcMain   ? kTovProfileMain
                                              : kTovProfileHigh;
}

} // namespace

void CGenericCapController::SetCodecCapability(H264Capabilities capa, uint32_t uiVal)
{
    m_trace.Warning("SetCodecCapability, capa = %d, uiVal = %d", capa, uiVal);
    if (!StoreCapability(capa, uiVal))
        return;
    // A rejected value returns before this, so it does not cause a new configuration.
    m_bChanged = m_bCapabilityChanged = true;
    m_bSizeUpdate |= DecidesSize(capa);
}

bool CGenericCapController::StoreCapability(H264Capabilities capa, uint32_t uiVal)
{
    switch (capa) {
    case kCapProfile:
        if (uiVal == 0)
            return false;
        m_profile_idc = ProfileIdcOf(uiVal);
        m_levelRow.reset();
        break;
    case kCapLevel:
        m_levelRow = FindLevelRow(uiVal);
        // Custom limits extend a particular level, so those given for the former one must not
        // survive.
        m_custom = {};
        break;
    case kCapMaxMBPS: RaiseLimit(&DecoderLimits::MaxMBPS, MbpsFromH241(uiVal)); break;
    case kCapMaxFS: RaiseLimit(&DecoderLimits::MaxFS, FrameSizeFromH241(uiVal)); break;
    case kCapMaxDPB: RaiseLimit(&DecoderLimits::MaxDPB, DpbFromH241(uiVal)); break;
    case kCapMaxBR:
        m_custom.MaxBR = BitrateFromH241(uiVal);
        // Dividing first counts whole steps: 1000000 bit/s holds 2 of them and gives 2000000 bits.
        // Multiplying first would overflow 32 bits from 4295 bit/s on.
        m_custom.MaxCBP = m_custom.MaxBR / kCpbBaseBitrate * kCpbBaseBits;
        OnBitrateLimitChanged();
        break;
    case kCapMaxStaticMBPS: m_custom.MaxStaticMBPS = MbpsFromH241(uiVal); break;
    case kCapMaxRcmdNalUnitSize: m_custom.MaxRcmdNalUnitSize = uiVal; break;
    case kCapMaxNalUnitSize: m_custom.MaxNalUnitSize = uiVal; break;
    case kCapSampleAspectRatioSupported: m_custom.SampleAspectRatioSupported = uiVal; break;
    case kCapAdditionalModesSupported:
    case kCapAdditionalDisplayCapabilities: break;
    // The value comes in hundredths, so 3000 means 30 fps.
    case kCapMaxFPS: m_custom.MaxFPS = static_cast<float>(uiVal) / kMaxFpsUnits; break;
    default:
        m_trace.Warning("SetCodecCapability, wrong H264Capabilities, capa = %d, uiVal = %d", capa, uiVal);
        return false;
    }
    return true;
}

void CGenericCapController::RaiseLimit(uint32_t DecoderLimits::*pLimit, uint32_t uiValue)
{
    // A custom value can only widen the level: where the level's MaxFS is 3600, 5000 is stored and
    // 3000 ignored. Without a level there is nothing to compare with, and the value is dropped.
    if (m_levelRow && uiValue > LevelAt(*m_levelRow).limits.*pLimit)
        m_custom.*pLimit = uiValue;
}

void CGenericCapController::Set239Flag(bool b239Flag)
{
    if (b239Flag == m_b239Flag)
        return;
    m_b239Flag = b239Flag;
    // The flag changes the frame rate at which the size is chosen, so the size must be found
    // again.
    m_bChanged = m_bSizeUpdate = true;
    TraceObj(m_flagTraceLevel, this, "%s::Set239Flag, b239Flag = %d", m_trace.szClass, b239Flag);
}

void CGenericCapController::SetMaxBitrate(uint32_t uiBandwidth)
{
    m_uiBandwidth = uiBandwidth;
    OnBitrateLimitChanged();
    m_bChanged = true;
    m_trace.Warning("SetMaxBitrate, m_uiBandwidth = %d", m_uiBandwidth);
}

uint32_t CGenericCapController::GetLimitedBitrate() const
{
    const uint32_t uiLevelBitrate = m_levelRow ? LevelAt(*m_levelRow).limits.MaxBR : 0;
    const uint32_t uiLimit = std::max(uiLevelBitrate, m_custom.MaxBR);
    // Zero means that a limit is not known. With both known the smaller counts; with one at zero,
    // the maximum picks the other. A limit of 3000000 and a bandwidth of 1500000 give 1500000, and
    // with no bandwidth set the result is 3000000.
    const uint32_t uiLimitedBitrate =
        uiLimit && m_uiBandwidth ? std::min(uiLimit, m_uiBandwidth) : std::max(uiLimit, m_uiBandwidth);
    m_trace.Info("GetLimitedBitrate, MaxBR * 1000 = %d, m_uiMaxBR = %d, m_uiBandwidth = %d, uiLimitedBitrate = %d",
                 uiLevelBitrate, m_custom.MaxBR, m_uiBandwidth, uiLimitedBitrate);
    return uiLimitedBitrate;
}

const EncodeConfig* CGenericCapController::GetNewEncodeParam()
{
    // Later steps dereference m_levelRow without a check and rely on this test.
    if (m_profile_idc == 0 || !m_levelRow) {
        m_bConfigValid = false;
        return nullptr;
    }
    // Null here means that there is nothing new to apply, and unlike above the last configuration
    // stays valid. The change flag is kept, so waiting input takes effect once size and rates are
    // known.
    if (!m_bChanged || m_rawSize.IsEmpty() || !HasInputRates())
        return nullptr;

    if (std::exchange(m_bSizeUpdate, false))
        UpdateSize();
    m_bChanged = false;
    if (!BuildConfig())
        return nullptr;
    // This is cleared only after a successful build, so BuildConfig can still see it, and a failed
    // build leaves it set.
    m_bCapabilityChanged = false;
    m_bConfigValid = true;
    // The pointer leads into this object, and the next build overwrites what it shows.
    return &m_config;
}

uint32_t CGenericCapController::ReadOverride(const char* szSection, const char* szKey, const char* szMember) const
{
    const std::optional<std::string> value = CConfigParser::GetCurProfileString(szSection, szKey);
    if (!value)
        return 0;
    const auto uiValue =
        static_cast<uint32_t>(std::clamp<int64_t>(std::strtoll(value->c_str(), nullptr, 10), 0, INT32_MAX));
    m_trace.Info("Init, %s = %d", szMember, uiValue);
    return uiValue;
}

bool CGenericCapController::StoreRawSize(Resolution size)
{
    if (size == m_rawSize)
        return false;
    m_rawSize = size;
    m_trace.Warning("UpdateRawVideoFormat, raw_width = %d, raw_height = %d", size.ulWidth, size.ulHeight);
    return true;
}

void CGenericCapController::StartConfig(tovConnectMode mode, float fInputFps, float fActualFps)
{
    m_config.Start(mode, kSourceLevelHigh, fInputFps);
    m_config.nActualFrameRate = std::min(fInputFps, fActualFps);

    m_trace.Info("GetNewEncodeParam, Profile = %d, Level = %d, MaxMBPS = %d, MaxFS = %d, MaxDPB = %d, MaxBR = %d, "
                 "MaxCBP = %d, MaxStaticMBPS = %d, MaxRcmdNalUnitSize= %d, MaxNalUnitSize = %d, "
                 "SampleAspectRatioSupported = %d, AdditionalModesSupported = %d, AdditionalDisplayCapabilities = %d, "
                 "MaxFPS = %.2f, m_uiBandwidth = %d",
                 m_profile_idc, LevelAt(*m_levelRow).level_idc, m_custom.MaxMBPS, m_custom.MaxFS, m_custom.MaxDPB,
                 m_custom.MaxBR, m_custom.MaxCBP, m_custom.MaxStaticMBPS, m_custom.MaxRcmdNalUnitSize,
                 m_custom.MaxNalUnitSize, m_custom.SampleAspectRatioSupported, 0, 0, m_custom.MaxFPS, m_uiBandwidth);
    m_trace.Info("GetNewEncodeParam, nConnectMode = %d, nSeqQosLevel = %d, nInputFrameRate = %f, %s = %f, "
                 "nSpatialLayerNum = %d, nSourceLevel = %d",
                 mode, m_config.nSeqQosLevel, fInputFps,
                 mode == kTovConnectRoomCamera ? "fActualFramerate" : "nActualFrameRate", m_config.nActualFrameRate, 1,
                 static_cast<int>(m_config.nSourceLevel));
}

LayerEncodeConfig& CGenericCapController::AddLayer(Resolution size, float fFps, uint32_t ulBitrate)
{
    // Each side is overridden on its own, so setting just one changes the aspect ratio.
    size.ulWidth = m_hardCodeSize.ulWidth ? m_hardCodeSize.ulWidth : size.ulWidth;
    size.ulHeight = m_hardCodeSize.ulHeight ? m_hardCodeSize.ulHeight : size.ulHeight;

    LayerEncodeConfig& layer = m_config.AddLayer(size, fFps, ulBitrate);
    layer.profile = CodecProfile(m_profile_idc);
    layer.level = *m_levelRow;
    layer.nSliceBits = m_custom.MaxNalUnitSize;
    // One reference frame is the starting value, which a derived class may change through the
    // returned reference.
    layer.Ref.nReferenceFrameNum = 1;
    return layer;
}

} // namespace vantu
