/*
 * Chooses picture size, frame rate and bit rate for a content stream with a single layer, within
 * the H.264 limits of the far end. The update methods only store input and mark it as changed; the
 * base class later asks for the size, if that is due, and then for the configuration. The size is
 * found at a low frame rate, after which the real frame rate is worked out from the decoder's
 * throughput for that size. Feedback moves an index along a table of reductions, which scales bit
 * rate and frame rate but leaves the size alone.
 */
#include "send/room/as_controller_generic_cap.h"

#include "core/arithmetic.h"
#include "core/os/clock.h"

#include <cmath>

namespace vantu {
namespace {

constexpr const char* kClass = "CAsControllerGenericCap";
constexpr const char* kSection = "[as_codec]";

constexpr Resolution kSize1080p{1920, 1080};
// H.264 codes whole macroblocks, and 1080 lines are no multiple of 16, so the coded picture has 68
// rows, or 1088 lines.
constexpr Resolution kSize1080pCoded{1920, 1088};
constexpr uint32_t kMacroblockArea = kMacroblockSide * kMacroblockSide;
constexpr double kWideAspect = 9.0 / 16;

// In macroblocks: from these on the picture is 16:9, 720p and 1080p.
constexpr uint32_t kWideMacroblocks = 920;
// This comes to 3600 macroblocks, and the 1080p count below to 8160.
constexpr uint32_t k720pMacroblocks = kSize720p.Area() / kMacroblockArea;
constexpr uint32_t k1080pMacroblocks = kSize1080pCoded.Area() / kMacroblockArea;

constexpr float kMinFps = 1;
constexpr float kMaxTargetFps = 25;
constexpr float kMaxLimitFps = 30;
constexpr uint32_t kLongTermReferenceNum = 3; // and more

struct TuneStep
{
    double dBitrateFactor;
    float fFpsFactor;
};

// The index is the tuning level. Bit rate is given up first, then both in turns, and from level 7
// on only frame rate. At level 6 a stream of 25 fps and 1000 kbps gets 20 fps and 600 kbps.
constexpr TuneStep kTuneSteps[] = {{1.0, 1.0f}, {0.9, 1.0f}, {0.8, 1.0f}, {0.8, 0.9f}, {0.8, 0.8f},
                                   {0.7, 0.8f}, {0.6, 0.8f}, {0.5, 0.8f}, {0.5, 0.7f}, {0.5, 0.6f},
                                   {0.5, 0.5f}, {0.5, 0.4f}, {0.5, 0.3f}, {0.5, 0.2f}, {0.5, 0.1f}};
constexpr uint32_t kTunePeriodMs = 1000;
constexpr uint32_t kTolerablePassRate = 80;

// The size is the largest that the far end decodes at this rate. Content that has a stream of its own may be slower.
uint32_t SizeSelectFps(bool b239Flag)
{
    return b239Flag ? 5 : 10;
}

// Takes a macroblock from the width and one from the height, in turn.
Resolution ShrinkTo(Resolution size, uint32_t uiTotalMb)
{
    size = {AlignDown(size.ulWidth, kMacroblockSide), AlignDown(size.ulHeight, kMacroblockSide)};
    // At least one macroblock is allowed, or the loop would never end: neither side goes below 16,
    // so the area cannot fall under 256.
    const uint64_t ullMaxArea = uint64_t{std::max(uiTotalMb, 1u)} * kMacroblockArea;
    // CIF with 300 macroblocks allowed goes from 22x18 through 21x18, 21x17, 20x17, 20x16 and
    // 19x16 to 19x15, which is 304x240.
    for (bool bWidth = true; size.Area() > ullMaxArea; bWidth = !bWidth) {
        uint32_t& ulSide = bWidth ? size.ulWidth : size.ulHeight;
        ulSide = std::max(ulSide - kMacroblockSide, kMacroblockSide);
    }
    return size;
}

Resolution SizeFor(uint32_t uiTotalMb)
{
    if (uiTotalMb >= k1080pMacroblocks)
        return kSize1080pCoded;
    if (uiTotalMb >= k720pMacroblocks)
        return kSize720p;
    // Between 396 macroblocks, the whole of CIF, and 919 the picture stays at CIF.
    if (uiTotalMb < kWideMacroblocks)
        return ShrinkTo(kSizeCif, uiTotalMb);

    // For 2000 macroblocks the width is 60 macroblocks, or 960, and the height 540. ShrinkTo
    // aligns that to 960x528, which takes 1980 macroblocks. It also takes back what rounding the
    // width up may add beyond the total.
    const uint32_t ulWidth = kMacroblockSide * static_cast<uint32_t>(std::lround(std::sqrt(uiTotalMb / kWideAspect)));
    return ShrinkTo({ulWidth, static_cast<uint32_t>(std::lround(ulWidth * kWideAspect))}, uiTotalMb);
}

// Room systems know 1080p and 720p, and nothing between them.
Resolution CapSize(Resolution size, const DecoderLimits& limits, bool b239Flag)
{
    // 1080p counts as 8100 macroblocks here, so the decoder needs 81000 a second at 10 fps, or
    // 40500 at 5 fps.
    const bool bPermitted = limits.MaxMBPS / SizeSelectFps(b239Flag) >= kSize1080p.Area() / kMacroblockArea;
    return bPermitted && kSize1080p.FitsIn(size) ? kSize1080p : size.LimitedTo(kSize720p);
}

} // namespace

SizeRange CAsControllerGenericCap::GetMaximumSize(const H264Capability::CodecCap& capability, bool b239Flag)
{
    const DecoderLimits limits = LimitsOf(capability);
    const Resolution largest = CapSize(FindMaxSupportSize(limits, b239Flag, 0), limits, b239Flag);
    // From 720p up, and below the area of 360p, the range shrinks to one size.
    const bool bOneSize = kSize720p.FitsIn(largest) || largest.Area() < kSize360p.Area();
    const Resolution smallest = bOneSize ? largest : largest.LimitedTo(kSize360p);
    Trace(kTraceWarning,
          "%s::GetMaximumSize, b239Flag = %d, bHardWareShare = %d, bVideoShare = %d, pImageAttrRecv = %d, "
          "ulImageAttrRecvNum = %d, uiOrgWidth = %d, uiOrgHeight = %d, uiMaxWidth = %d, uiMaxHeight = %d, "
          "uiMinWidth = %d, uiMinHeight = %d",
          kClass, b239Flag, 0, 0, 0, 0, 0, 0, largest.ulWidth, largest.ulHeight, smallest.ulWidth, smallest.ulHeight);
    return {largest, smallest};
}

Resolution CAsControllerGenericCap::FindMaxSupportSize(const DecoderLimits& limits, bool b239Flag, float fMaxFPS)
{
    const float fFps = LimitRate(static_cast<float>(SizeSelectFps(b239Flag)), fMaxFPS);
    // The picture must meet three limits at once: throughput at the chosen rate, frame size, and
    // room for at least one picture in the decoder's buffer. With MaxMBPS 108000, MaxFS 3600 and
    // MaxDPB 18000 at 10 fps, the frame size decides and 720p results.
    const auto uiTotalMb = static_cast<uint32_t>(
        std::min<double>(limits.MaxMBPS / static_cast<double>(fFps), std::min(limits.MaxFS, limits.MaxDPB)));
    const Resolution size = SizeFor(uiTotalMb);
    Trace(kTraceInfo,
          "%s::FindMaxSupportSize, uiSizeSelectFps = %d, uiMaxMbPS = %d, uiMaxFS = %d, uiMaxDPBMb = %d, uiMaxBR = %d, "
          "uiMaxFps = %.2f, uiTotalMb = %d, uiWidth = %d, uiHeight = %d",
          kClass, SizeSelectFps(b239Flag), limits.MaxMBPS, limits.MaxFS, limits.MaxDPB, limits.MaxBR, fFps, uiTotalMb,
          size.ulWidth, size.ulHeight);
    return size;
}

CAsControllerGenericCap::CAsControllerGenericCap() : CGenericCapController(kClass, kTraceWarning) {}

void CAsControllerGenericCap::Init()
{
    // An override that is missing reads as 0, which leaves the computed size in force and gives
    // one reference frame.
    m_uiAsHardCodeMaxRef = ReadOverride(kSection, "as_ref_num", "m_uiAsHardCodeMaxRef");
    m_hardCodeSize.ulWidth = ReadOverride(kSection, "as_width", "m_uiAsHardCodeWidth");
    m_hardCodeSize.ulHeight = ReadOverride(kSection, "as_height", "m_uiAsHardCodeHeight");
}

void CAsControllerGenericCap::UpdateRawVideoFormat(Resolution size, float fFramerate)
{
    // The flag is added to, not assigned, so that an unchanged size does not cancel an update
    // still pending.
    m_bSizeUpdate |= StoreRawSize(size);
    // Raising the rate to at least 1 also makes HasInputRates true, which holds configurations
    // back until this call.
    m_fOrgFramerate = std::max(fFramerate, kMinFps);
    m_bChanged = true;
    m_trace.Info("UpdateRawVideoFormat, uiWidth = %d, uiHeight = %d, fFramerate = %.2f, m_fOrgFramerate = %f",
                 size.ulWidth, size.ulHeight, fFramerate, m_fOrgFramerate);
}

void CAsControllerGenericCap::UpdateSwitchFeedback(const SwitchFeedback& feedback)
{
    m_trace.Info("UpdateSwitchFeedback, uiBitrate = %7d(kbps), uiStatisticTime = %7d(ms), uiPassRate = %3d",
                 feedback.Kbps(), feedback.ulStatisticMs, feedback.PassRate());
    UpdateLevelTuneStatus(false, feedback.PassRate());
}

void CAsControllerGenericCap::UpdateLevelTuneStatus(bool bCongested, uint32_t uiPassRate)
{
    const bool bPoorer = bCongested || uiPassRate < kTolerablePassRate;
    const int iLevel = m_iCurLevel + (bPoorer ? 1 : -1);
    // A pass rate from 80 up to just under kAllPassed changes nothing, which keeps the level from
    // swinging to and fro. The rate limit is asked last, only about a step that the table allows,
    // and each direction has its own, so a recent improvement does not delay a reduction.
    if ((!bPoorer && uiPassRate < kAllPassed) || iLevel < 0 || iLevel >= std::ssize(kTuneSteps) ||
        !(bPoorer ? m_stepsToPoorer : m_stepsToBetter).Allows(NowMs(), kTunePeriodMs))
        return;

    m_iCurLevel = iLevel;
    m_bChanged = true;
    m_trace.Warning("UpdateLevelTuneStatus, m_iCurLevel = %d", m_iCurLevel);
}

bool CAsControllerGenericCap::BuildConfig()
{
    const TuneStep& tune = kTuneSteps[m_iCurLevel];
    // The floor matters at the poorest levels: 5 fps at a factor of 0.1 would be 0.5.
    const float fFps = std::max(tune.fFpsFactor * GetTargetFps(), kMinFps);
    const uint32_t uiReferenceNum = std::clamp<uint32_t>(m_uiAsHardCodeMaxRef, 1, kMaxReferenceFrames);
    // The old size has to be read before StartConfig begins the configuration anew.
    const Resolution previousSize = SizeOf(*m_config.pLayers);

    StartConfig(kTovConnectRoomContent, m_fOrgFramerate, m_fOrgFramerate);
    LayerEncodeConfig& layer =
        AddLayer(m_limitSize, fFps, static_cast<uint32_t>(GetLimitedBitrate() * tune.dBitrateFactor));
    layer.temporal_fps[0] = fFps;
    layer.layer_qos_level = kQosNormal;
    layer.Ref.nReferenceFrameNum = static_cast<uint8_t>(uiReferenceNum);
    layer.Ref.bLongTermRefEnabled = uiReferenceNum >= kLongTermReferenceNum;
    layer.Ref.bSingleRefUsed = !layer.Ref.bLongTermRefEnabled;

    // The layer's size is compared, not m_limitSize, because AddLayer may have put the overrides
    // in.
    if (SizeOf(layer) != previousSize)
        m_trace.Warning("GetNewEncodeParam, update encoding size, raw_width = %d, raw_height = %d, encode_width = %d, "
                        "encode_height = %d",
                        m_rawSize.ulWidth, m_rawSize.ulHeight, layer.width, layer.height);
    m_trace.Info("GetNewEncodeParam, iSpatialId = %d, width = %d, height = %d, fps = %f, temporal_num = %d, "
                 "bitrate = %d, layer_qos_level = %d, complx_level = %d, nSliceBits = %d, nFixQp = %d, "
                 "m_uiReferenceNum = %d, level = %d",
                 0, layer.width, layer.height, layer.fps, layer.temporal_num, layer.bitrate, layer.layer_qos_level,
                 layer.complx_level, layer.nSliceBits, layer.nFixQp, uiReferenceNum, m_iCurLevel);
    return true;
}

void CAsControllerGenericCap::GetLimitSizeAndFps(Resolution maxSupportSize)
{
    m_limitSize = CapSize(maxSupportSize, Limits(), m_b239Flag);
    const uint32_t uiMacroblocks = (m_limitSize.ulWidth / kMacroblockSide) * (m_limitSize.ulHeight / kMacroblockSide);
    // A size chosen for 10 fps often leaves throughput to spare: 720p has 3600 macroblocks, so
    // 108000 a second allow 30 fps.
    const float fFramerate = static_cast<float>(Limits().MaxMBPS) / static_cast<float>(uiMacroblocks);
    m_fLimitFps = LimitRate(std::min(fFramerate, kMaxLimitFps), m_custom.MaxFPS);
    m_trace.Warning("GetLimitSizeAndFps, uiLimitWidth = %d, uiLimitHeight = %d, fFramerate = %f, fMaxFps = %f, "
                    "m_dMaxFPS = %f, fLimitFramerate = %f",
                    m_limitSize.ulWidth, m_limitSize.ulHeight, fFramerate, kMaxLimitFps, m_custom.MaxFPS, m_fLimitFps);
}

float CAsControllerGenericCap::GetTargetFps() const
{
    // The limit may be as high as 30, but the target stops at 25, so a 30 fps source within a 30
    // fps limit is encoded at 25.
    const float fTargetFramerate = std::clamp(std::min(m_fOrgFramerate, m_fLimitFps), kMinFps, kMaxTargetFps);
    m_trace.Info("GetTargetFps, m_fLimitFps = %f, m_fOrgFramerate = %f, m_fTargetFramerate = %f", m_fLimitFps,
                 m_fOrgFramerate, fTargetFramerate);
    return fTargetFramerate;
}

} // namespace vantu
