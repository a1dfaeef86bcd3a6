#pragma once

#include "windows/direct3d/d3d11_device.h"
#include "windows/draw_direct3d/draw_ctx_d3d.h"

namespace vantu {

// A swap chain always shows its back buffer on the whole client area. So the buffer follows the window's size, the
// area is drawn at its own place in it, and whatever the area leaves free is black.
//
// The device serves any monitor and is never lost: it can draw, cannot be seen for now, or is gone.
class CDrawCtx_D3d11 final : public CDrawCtx_D3d
{
public:
    [[nodiscard]] static KvResult CreateInstance(HWND hWnd, const VantuRect& area, IDrawContext** ppOut)
    {
        return CreateComponent<CDrawCtx_D3d11>(ppOut, hWnd, area);
    }
    CDrawCtx_D3d11() : CDrawCtx_D3d(kName, kName) {}
    [[nodiscard]] bool Init(HWND hWnd, const VantuRect& area) { return m_device.Init() && Attach(hWnd, area); }

    DrawContextType GetType() const override { return DrawContextType::kDirect3D11; }
    VantuPoint Origin() const override { return {}; }
    const CD3d11Device& Device() const { return m_device; }

private:
    static constexpr const char* kName = "CDrawCtx_D3d11";

    bool CreateDevice(HMONITOR hMonitor) override;
    [[nodiscard]] bool ResetDevice() override { return m_device.ResetDevice(BufferSize()); }
    void DoDestroy() override { m_device.DestroyDevice(); }
    DrawDeviceState CheckDeviceState(HMONITOR hMonitor, const COperationTrace& trace) override;

    VantuSize MaxTextureSize() const override;
    [[nodiscard]] KvResult CreatePicture(const DrawPicDesc& desc, IDrawPicture** ppPicture) override;
    [[nodiscard]] bool DoFillColor(const RECT&, const VantuColor&) override
    {
        return true;
    } // Colours are drawn as pictures.
    [[nodiscard]] bool DoSetClipping(const RECT& rect) override;
    [[nodiscard]] bool DoDrawBegin() override;
    [[nodiscard]] bool PresentDevice() override;

    VantuSize BufferSize() const;

    CD3d11Device m_device{this, kName, "DoDestroy"};
};

} // namespace vantu
