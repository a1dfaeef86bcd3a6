#pragma once

#include "windows/render_d3d9/compositor.h"
#include "windows/render_d3d9/frame_buffers.h"
#include "windows/render_d3d9/window_device.h"

#include <memory>
#include <vector>

namespace vantu {

// The Direct3D 9 back end. With pixel shaders (the programmable path) the frame is held in textures and converted while
// it is drawn; without them (the fixed path) it is held in a surface that the driver converts.
//
// It composes three jobs: the device of the window (made, reset and destroyed on the window's thread only), the frame
// buffers, and the compositor that draws a scene into the back buffer. Any thread may draw.
class CRenderObject_Direct3D9 : public CRenderObjectBaseImp, private ID3d9DeviceObjects
{
public:
    CRenderObject_Direct3D9(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options)
        : CRenderObject_Direct3D9(hWnd, pCscHelper, options, D3d9Kind::kPlain)
    {}
    ~CRenderObject_Direct3D9() override;

    // Makes no device yet.
    [[nodiscard]] bool Init();

    [[nodiscard]] bool Render(const RawDesc& raw, std::span<const VantuRect> dirty,
                              const VantuSize* pCursorSpace) override;
    [[nodiscard]] bool RenderBkgnd() override;
    void ClearRaw() override;
    [[nodiscard]] bool UpdateRenderRegion(const VantuRect& region) override;
    bool IsWindowThreadBound() const override { return true; }
    VantuSize GetBackBufferSize() const override;

protected:
    CRenderObject_Direct3D9(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options, D3d9Kind kind);

private:
    using Outcome = CD3d9WindowDevice::Outcome;

    // What one Render or RenderBkgnd draws.
    struct Scene
    {
        const RawDesc* pRaw;
        const VantuSize* pCursorSpace;
    };

    [[nodiscard]] bool DrawAndPresent(const Scene& scene, const COperationTrace& trace);
    [[nodiscard]] bool PrepareScene(const Scene& scene, const COperationTrace& trace);
    [[nodiscard]] bool PreparePictures();
    [[nodiscard]] bool PrepareCursor();
    [[nodiscard]] bool PrepareRawBuffer(const RawDesc& raw);
    [[nodiscard]] bool FillRawBuffer(const RawDesc& raw);
    // Once the scene is prepared; valid until the next call.
    D3d9Scene DescribeScene(const Scene& scene);

    void FreeFrameBuffers() override { m_frameBuffers.Free(); }
    void FreeAllObjects() override;

    const TraceOwner m_trace{this, "CRenderObject_Direct3D9"};
    const std::unique_ptr<CD3d9WindowDevice> m_pDevice; // The others draw on its device.
    CD3d9FrameBuffers m_frameBuffers;
    CD3d9Compositor m_compositor;
    std::vector<D3d9Overlay> m_shownPictures; // Of the scene in progress.
};

} // namespace vantu
