#pragma once

namespace vantu {

enum class ShaderCost
{
    kCheap,
    kExpensive, // The custom blit and the directional cubic upscaling.
};

// Times the frames drawn with an expensive shader, and forbids those shaders for good once the graphics hardware has
// proved too slow. Used under its owner's lock.
class CShaderMonitor
{
public:
    // Before drawing a frame, while drawing it, and after presenting it.
    void StartRender();
    void SetCurrentShader(ShaderCost cost) { m_currentShader = cost; }
    void FinishRender();

    bool AllowsExpensiveShader() const { return !m_bDegraded; }

private:
    ShaderCost m_currentShader = ShaderCost::kCheap;
    bool m_bDegraded = false;
    int m_nTotalFrames = 0;
    int m_nSlowFrames = 0;
    int m_nFastFramesInARow = 0;
    double m_dStartMs = 0;
    double m_dSmoothedMs = 0;
};

} // namespace vantu
