/*
 * Decides from measured frame times whether expensive shaders may still be used. StartRender notes
 * the time and assumes a cheap shader, the drawing code raises the cost through SetCurrentShader,
 * and FinishRender judges the frame only if it was expensive. Once m_bDegraded is set, both
 * methods return at once.
 */
#include "render/common/shader_monitor.h"

#include "core/os/clock.h"
#include "core/trace.h"

namespace vantu {
namespace {

constexpr double kSlowFrameMs = 25.0;
constexpr double kWeightOfThePast = 0.5;
constexpr int kSlowFramesToDegrade = 30;
constexpr int kFastFramesToForgive = 400;
constexpr int kFramesBetweenReports = 200;

} // namespace

void CShaderMonitor::StartRender()
{
    if (m_bDegraded)
        return;
    m_dStartMs = PreciseNowMs();
    m_currentShader = ShaderCost::kCheap;
}

void CShaderMonitor::FinishRender()
{
    if (m_bDegraded || m_currentShader != ShaderCost::kExpensive)
        return;

    const double elapsedMs = PreciseNowMs() - m_dStartMs;
    // Zero means that no frame was measured yet, so the first one is its own past. Later a
    // smoothed 20 ms followed by a frame of 40 ms gives 30 ms, which is slow.
    const double pastMs = m_dSmoothedMs == 0 ? elapsedMs : m_dSmoothedMs;
    m_dSmoothedMs = elapsedMs * (1 - kWeightOfThePast) + pastMs * kWeightOfThePast;

    if (m_dSmoothedMs > kSlowFrameMs) {
        ++m_nSlowFrames;
        // Slow frames add up even when fast ones lie between them; only an unbroken run of 400
        // fast ones clears the count.
        m_nFastFramesInARow = 0;
    } else if (++m_nFastFramesInARow >= kFastFramesToForgive) {
        m_nSlowFrames = 0;
    }
    ++m_nTotalFrames;

    m_bDegraded = m_nSlowFrames >= kSlowFramesToDegrade;
    if (m_bDegraded) {
        TraceObj(kTraceInfo, this, "CShaderMonitor::FinishRender() degraded to LOW, render time: %f, total count: %d",
                 m_dSmoothedMs, m_nTotalFrames);
    } else if (m_nTotalFrames % kFramesBetweenReports == 0) {
        TraceObj(kTraceInfo, this,
                 "CShaderMonitor::FinishRender() not degraded yet, render time: %f, slow count: %d/%d", m_dSmoothedMs,
                 m_nSlowFrames, m_nTotalFrames);
    }
}

} // namespace vantu
