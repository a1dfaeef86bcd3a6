#pragma once

#include "windows/direct3d/d3d9_dcc.h"
#include "windows/render_d3d9/frame_surface.h"
#include "windows/render_d3d9/frame_textures.h"
#include "windows/render_d3d9/raw2_target.h"
#include "windows/render_d3d9/window_device.h"

namespace vantu {

// Everything that holds the frame on the device: its textures or its surface, Raw2, and the targets of the
// directional cubic upscaling. All of it but the textures' twins in system memory is in the default pool, and all of
// it goes before a reset. Traces are the render object's.
class CD3d9FrameBuffers
{
public:
    CD3d9FrameBuffers(const CD3d9Device& device, const D3d9Pipeline& pipeline, const RenderObjectOptions& options,
                      const TraceOwner& owner)
        : m_device(device), m_pipeline(pipeline), m_options(options), m_trace(owner), m_frameTextures(device, owner),
          m_frameSurface(device, owner)
    {}

    // Makes the buffers fit the frame; bCursor says that one is to be drawn over it. bCreated is set when their
    // content is lost and the whole region must be filled, also when a later step fails.
    [[nodiscard]] bool Prepare(const RawDesc& raw, bool bCursor, bool& bCreated);
    // Copies the dirty rectangles of the frame.
    [[nodiscard]] bool Fill(const CPictureCopier& copier, const RawDesc& raw, std::span<const VantuRect> dirty);
    void Free();

    const CD3d9FrameTextures& Textures() const { return m_frameTextures; }
    const CD3d9FrameSurface& Surface() const { return m_frameSurface; }
    const CD3d9Raw2Target& Raw2() const { return m_raw2; }
    CD3d9Dcc& Dcc() { return m_dcc; }

private:
    // szOperation names the releases of what the frame no longer needs.
    [[nodiscard]] bool PrepareRaw2(const RawDesc& raw, bool bCursor, const COperationTrace& trace,
                                   const char* szOperation);
    [[nodiscard]] bool PrepareDcc(const RawDesc& raw, const COperationTrace& trace, const char* szOperation);

    const CD3d9Device& m_device;
    const D3d9Pipeline& m_pipeline;
    const RenderObjectOptions m_options;
    const TraceOwner m_trace;
    CD3d9FrameTextures m_frameTextures;
    CD3d9FrameSurface m_frameSurface;
    CD3d9Raw2Target m_raw2;
    CD3d9Dcc m_dcc;
};

} // namespace vantu
