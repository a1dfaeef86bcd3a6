#pragma once

#include "render/common/shader_monitor.h"
#include "render/object/overlay_pixels.h"
#include "render/object/render_object_base_imp.h"
#include "windows/direct3d/d3d11_dcc.h"

namespace vantu {

// The Direct3D 11 back end. Any thread may draw, but the device is made, resized and destroyed on the window's thread
// only; other threads skip the frame meanwhile and ask the window to paint. A failed device is not rebuilt: the owner
// steps down.
class CRenderObject_Direct3D11 final : public CRenderObjectBaseImp
{
public:
    CRenderObject_Direct3D11(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options)
        : CRenderObjectBaseImp(hWnd, pCscHelper), m_options(options)
    {}
    ~CRenderObject_Direct3D11() override
    {
        RemovePicturesAndCursor();
        FreeRawBuffer();
    }

    // Makes no device yet.
    [[nodiscard]] bool Init();

    [[nodiscard]] bool Render(const RawDesc& raw, std::span<const VantuRect> dirty,
                              const VantuSize* pCursorSpace) override;
    [[nodiscard]] bool RenderBkgnd() override;
    void ClearRaw() override;
    [[nodiscard]] bool UpdateRenderRegion(const VantuRect& region) override;
    bool IsWindowThreadBound() const override { return true; }

private:
    enum class Readiness
    {
        kReady,
        kSkip,
        kFailed,
    };

    // A picture or the cursor.
    // A picture or the cursor. szFreeOperation names its release should that fault.
    struct Overlay final : BackEndObject
    {
        explicit Overlay(const char* szFree) : szFreeOperation(szFree) {}
        ~Overlay() override
        {
            texture.Free(szFreeOperation);
            quad.Free(szFreeOperation);
        }

        const char* szFreeOperation;
        CD3d11Texture texture;
        CD3d11Quad quad;
    };

    // All that goes when the frame is cleared.
    struct FrameObjects
    {
        CD3d11Planes planes;
        VantuRect placement{}; // The region inside the planes.
        VantuRect destination{};
        CD3d11Quad quad;
        // The frame as RGB at its own size, where the cursor is drawn over it.
        CD3d11Texture raw2;
        CD3d11Quad raw2Quad;
        CD3d11Buffer customBltConstants;
        CD3d11Dcc dcc;
    };

    // render_object_direct3d11.cpp
    Readiness PrepareDevice();
    Readiness TestOcclusion();
    [[nodiscard]] bool PresentDevice();

    // render_object_direct3d11_prepare.cpp
    [[nodiscard]] bool PreparePictures();
    [[nodiscard]] bool PreparePicObj(PicObject& picture);
    [[nodiscard]] bool PrepareCursor(const RawDesc& raw, const VantuSize* pCursorSpace);
    std::unique_ptr<Overlay> CreateOverlay(const std::optional<COverlayPixels>& pixels,
                                           const char* szFreeOperation) const;
    [[nodiscard]] bool PrepareRawBuffer(const RawDesc& raw);
    [[nodiscard]] bool PreparePlanes(const RawDesc& raw, VantuSize size, const char* szLayout);
    [[nodiscard]] bool PrepareRawBuffer_forDcc(const RawDesc& raw);
    [[nodiscard]] bool PrepareRaw2Buffer();
    // Each names szOperation ("Vantu::Class::Operation") should a release fault.
    void FreeRaw2(const char* szOperation);
    void FreeRawBuffer();
    [[nodiscard]] bool PrepareRawVertex(const RawDesc& raw);
    [[nodiscard]] bool PlaceDccMark(const RawDesc& raw, const VantuRect& previousDestination);
    [[nodiscard]] bool FillRawBuffer(const RawDesc& raw);

    // render_object_direct3d11_blend.cpp
    void Blend(const RawDesc* pRaw, const VantuSize* pCursorSpace);
    void DrawThroughRaw2(const RawDesc& raw, const VantuSize* pCursorSpace);
    void BltRawBuffer(const RawDesc& raw, const CD3d11Quad& quad);
    bool WantsDcc(const RawDesc& raw) const;
    void DrawOverlay(const BackEndObject& object) const;

    const TraceOwner m_trace{this, "CRenderObject_Direct3D11"};
    const RenderObjectOptions m_options;
    DWORD m_dwWindowThreadId = 0;
    bool m_bOccluded = false;
    CShaderMonitor m_shaderMonitor;
    CD3d11Device m_device{this, m_trace.szClass, "UnInitD3D11Device"};
    FrameObjects m_frame;
};

} // namespace vantu
