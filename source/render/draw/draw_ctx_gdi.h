#pragma once

#include "core/component.h"
#include "render/common/gdi_surface.h"
#include "render/common/operation_trace.h"
#include "render/draw/draw_layer.h"
#include "video/video_process.h"

namespace vantu {

// The back end that always works: it composes a pass in a bitmap of the area's size and copies that to the window.
class CDrawCtx_GDI final : public CComponent<IDrawContext>
{
public:
    [[nodiscard]] static KvResult CreateInstance(HWND hWnd, const VantuRect& area, IDrawContext** ppOut)
    {
        return CreateComponent<CDrawCtx_GDI>(ppOut, hWnd, area);
    }
    [[nodiscard]] bool Init(HWND hWnd, const VantuRect& area);

    [[nodiscard]] KvResult Move(const VantuRect& area) override;
    [[nodiscard]] KvResult CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture) override;
    [[nodiscard]] KvResult FillColor(const VantuRect& rect, const VantuColor& color) override;
    [[nodiscard]] KvResult SetClipping(const VantuRect& rect) override;
    [[nodiscard]] KvResult DrawBegin() override;
    [[nodiscard]] KvResult DrawEnd() override;

    // For the pictures.
    HDC BackDc() const { return m_backBuffer.Dc(); }
    VantuRect InBackBuffer(const VantuRect& rect) const { return RelativeTo({m_area.x, m_area.y}, rect); }
    void Blt_2_X8R8G8B8(const PictureView& src, const PictureView& dst);

private:
    const TraceOwner m_trace{this, "CDrawCtx_GDI"};
    HWND m_hWnd = nullptr;
    VantuRect m_area{};
    CGdiSurface m_backBuffer;
    CGdiLabel m_label;
    CVideoProcess m_process;
};

} // namespace vantu
