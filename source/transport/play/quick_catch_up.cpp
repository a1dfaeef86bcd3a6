#include "transport/play/quick_catch_up.h"

namespace vantu {
namespace {

// Watching starts above both of these,
constexpr uint32_t kFarBehindMs = 400;
constexpr uint32_t kFarBehindFrames = 5;

// lasts at least this long,
constexpr uint32_t kWatchedFrames = 20;
constexpr uint32_t kWatchedMs = 2000;

// and ends, as catching up does, below either of these.
constexpr uint32_t kBehindMs = 100;
constexpr uint32_t kBehindFrames = 2;

} // namespace

void CQuickCatchUp::Update(uint32_t ulLagMs, uint32_t ulCntBufferedBsData, uint32_t ulNow, const TraceSite& site)
{
    const bool bBehind = ulLagMs >= kBehindMs && ulCntBufferedBsData >= kBehindFrames;
    if (m_b_fast_catch_up_mode) {
        if (!bBehind) {
            Stop();
            site.Info("leave quick catch up mode");
        }
    } else if (m_uiVideoBehindFrameCnt == 0) {
        if (ulLagMs > kFarBehindMs && ulCntBufferedBsData > kFarBehindFrames) {
            m_uiVideoBehindFrameCnt = 1;
            m_uiFirstVideoBehindBuffSize = ulCntBufferedBsData;
            m_uiFirstVideoBehindDiffMs = ulLagMs;
            m_uiFirstVideoBehindTime = ulNow;
        }
    } else if (m_uiVideoBehindFrameCnt < kWatchedFrames || ulNow - m_uiFirstVideoBehindTime <= kWatchedMs) {
        m_uiVideoBehindFrameCnt = bBehind ? m_uiVideoBehindFrameCnt + 1 : 0;
    } else if (ulCntBufferedBsData >= m_uiFirstVideoBehindBuffSize && ulLagMs >= m_uiFirstVideoBehindDiffMs) {
        m_b_fast_catch_up_mode = true;
        site.Info("enter quick catch up mode");
    } else {
        Stop();
    }
}

void CQuickCatchUp::Stop()
{
    m_uiVideoBehindFrameCnt = 0;
    m_b_fast_catch_up_mode = false;
}

} // namespace vantu
