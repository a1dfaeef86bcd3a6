#pragma once

#include "render/common/gdi_surface.h"
#include "render/object/render_object_base_imp.h"

namespace vantu {

// The back end of last resort, which works without a graphics driver and over a remote desktop. It keeps the frame as
// a 32-bit bitmap, converting only what changed, composes off screen and shows the result with one BitBlt. Failures
// are traced and never make the owner step down.
class CRenderObject_GDI final : public CRenderObjectBaseImp
{
public:
    CRenderObject_GDI(HWND hWnd, CCscHelper* pCscHelper) : CRenderObjectBaseImp(hWnd, pCscHelper) {}
    ~CRenderObject_GDI() override { RemovePicturesAndCursor(); }

    [[nodiscard]] bool Render(const RawDesc& raw, std::span<const VantuRect> dirty,
                              const VantuSize* pCursorSpace) override;
    [[nodiscard]] bool RenderBkgnd() override;
    void ClearRaw() override;

private:
    [[nodiscard]] bool PrepareBackBuffer();
    void PrepareRawBuffer(const RawDesc& raw);
    [[nodiscard]] bool FillRawBuffer(const RawDesc& raw);
    void DrawCursor(const VantuRect& rect);
    void DrawFrame(const RawDesc& raw);
    void BlendPics();
    void BlendPic(PicObject& picture, CMemoryDc& pictureDc);
    void Finish(const COperationTrace& trace);

    const TraceOwner m_trace{this, "CRenderObject_GDI"};
    CGdiSurface m_backBuffer;
    CGdiSurface m_rawBuffer;
    VantuRect m_rcRaw{};        // The frame's region inside the raw buffer.
    CGdiSurface m_turnedBuffer; // Only while frames are rotated.
    CGdiLabel m_label;
};

} // namespace vantu
