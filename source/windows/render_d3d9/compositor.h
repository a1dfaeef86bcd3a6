#pragma once

#include "render/common/shader_monitor.h"
#include "windows/render_d3d9/frame_buffers.h"
#include "windows/render_d3d9/overlay_texture.h"

namespace vantu {

// An overlay picture or the cursor, where it is to be drawn.
struct D3d9Overlay
{
    const D3d9OverlayTexture* pTexture;
    VantuRect destination;
    uint8_t alpha = UINT8_MAX;
};

// What one Blend draws, gathered from the render object's settings once the frame buffers are ready.
struct D3d9Scene
{
    const RawDesc* pRaw = nullptr;         // Null for the background and the pictures only.
    VantuRect area;                        // The back buffer.
    VantuRect destination;                 // Of the frame.
    std::optional<D3d9Overlay> cursor;     // In Raw2, at the frame's scale.
    bool bHasPictures = false;             // Hidden ones count: they still make a scene.
    std::span<const D3d9Overlay> pictures; // Those to be drawn, in order.
    COLORREF background = 0;
    Mirroring mirroring;
    BltMode bltMode = BltMode::kPlain;
};

// Composes the back buffer: background, frame, cursor and pictures, by the passes that the device's pipeline has.
// It times the frames that take the expensive shaders, and gives them up when they are too slow. Traces are the
// render object's.
class CD3d9Compositor
{
public:
    CD3d9Compositor(const CD3d9Device& device, const D3d9Pipeline& pipeline, CD3d9FrameBuffers& buffers,
                    const RenderObjectOptions& options, const TraceOwner& owner)
        : m_device(device), m_pipeline(pipeline), m_buffers(buffers), m_options(options), m_trace(owner)
    {}

    // Around each attempt at drawing a frame; only a frame that was shown counts.
    void StartFrame() { m_shaderMonitor.StartRender(); }
    void FinishFrame() { m_shaderMonitor.FinishRender(); }

    [[nodiscard]] bool Blend(IDirect3DSurface9* pBackBuffer, const D3d9Scene& scene);

private:
    bool IsProgrammable() const { return m_pipeline.bProgrammable; }
    const CD3d9Shaders& Shaders() const { return m_pipeline.shaders; }

    [[nodiscard]] bool Compose(IDirect3DSurface9* pBackBuffer, const D3d9Scene& scene, const COperationTrace& trace);
    [[nodiscard]] bool FillBkgnd(IDirect3DSurface9* pBackBuffer, COLORREF background) const;
    [[nodiscard]] bool ComposeRaw2(const D3d9Scene& scene, const COperationTrace& trace);
    [[nodiscard]] bool DrawRaw2(const D3d9Scene& scene, const COperationTrace& trace);
    [[nodiscard]] bool DrawFrameDirectly(const D3d9Scene& scene);
    [[nodiscard]] bool WantsDcc(const RawDesc& raw, const VantuRect& source, const VantuRect& destination) const;
    [[nodiscard]] bool DoYUV420Trans_Programmable_dcc(const D3d9Scene& scene, const D3d9Quad& quad);
    [[nodiscard]] bool BltRawBuffer_Programmable(RawBufferType type, const D3d9Quad& quad,
                                                 IDirect3DTexture9* pLuma = nullptr) const;
    [[nodiscard]] bool DrawPictures(const D3d9Scene& scene, const COperationTrace& trace) const;
    [[nodiscard]] bool DrawOverlay(const D3d9Overlay& overlay, const COperationTrace& trace) const;
    [[nodiscard]] bool RunPass(const char* szPass, const D3d9Pass& pass, const D3d9Quad& quad,
                               const COperationTrace& trace) const;

    const CD3d9Device& m_device;
    const D3d9Pipeline& m_pipeline;
    CD3d9FrameBuffers& m_buffers;
    const RenderObjectOptions m_options;
    const TraceOwner m_trace;
    CShaderMonitor m_shaderMonitor;
};

} // namespace vantu
