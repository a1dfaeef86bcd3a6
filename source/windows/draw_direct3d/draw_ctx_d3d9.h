/*
 * Wraps one Direct3D 9 device, in a plain and an Ex kind, as the target that pictures draw into.
 * The kind is fixed at construction; the rest is shared, except two virtual hooks that turn the
 * HRESULT of a present or of a state query into a verdict. The steps the base class drives are
 * final here. Pictures keep references to the device and shaders they get from the accessors, so
 * they have to be destroyed before the context.
 */
#pragma once

#include "windows/direct3d/d3d9_shaders.h"
#include "windows/draw_direct3d/draw_ctx_d3d.h"

namespace vantu {

// A back buffer of the area's size, shown at the area's place. The device belongs to one monitor.
class CDrawCtx_D3d9 : public CDrawCtx_D3d
{
public:
    [[nodiscard]] static KvResult CreateInstance(HWND hWnd, const VantuRect& area, IDrawContext** ppOut)
    {
        return CreateComponent<CDrawCtx_D3d9>(ppOut, hWnd, area);
    }
    CDrawCtx_D3d9() : CDrawCtx_D3d9(D3d9Kind::kPlain, kName) {}
    ~CDrawCtx_D3d9() override
    {
        // This has to happen here, because the base destructor could no longer reach this
        // override.
        DoDestroy();
        m_device.UninitD3D9Object(m_trace("Uninit").QualifiedName().c_str());
    }
    [[nodiscard]] bool Init(HWND hWnd, const VantuRect& area);

    DrawContextType GetType() const override { return DrawContextType::kDirect3D9; }
    VantuPoint Origin() const final { return {m_area.x, m_area.y}; }
    const CD3d9Device& Device() const { return m_device; }
    const CD3d9Shaders& Shaders() const { return m_shaders; }

protected:
    // The first name given to the base is CDrawCtx_D3d9 for both kinds; only the second tells them
    // apart.
    CDrawCtx_D3d9(D3d9Kind kind, const char* szClass) : CDrawCtx_D3d(kName, szClass), m_device(kind) {}

    // What the two kinds make of the answers to a present (false: a failure) and to the question about the state.
    [[nodiscard]] virtual bool OnPresented(HRESULT hr, const COperationTrace& trace);
    virtual DrawDeviceState OnStateAnswer(HRESULT hr, const COperationTrace& trace);

private:
    static constexpr const char* kName = "CDrawCtx_D3d9";

    bool CreateDevice(HMONITOR hMonitor) final;
    [[nodiscard]] bool ResetDevice() final;
    void DoDestroy() final;
    DrawDeviceState CheckDeviceState(HMONITOR hMonitor, const COperationTrace& trace) final;

    VantuSize MaxTextureSize() const final;
    [[nodiscard]] KvResult CreatePicture(const DrawPicDesc& desc, IDrawPicture** ppPicture) final;
    [[nodiscard]] bool DoFillColor(const RECT& rect, const VantuColor& color) final;
    [[nodiscard]] bool DoSetClipping(const RECT& rect) final;
    [[nodiscard]] bool DoDrawBegin() final;
    [[nodiscard]] bool PresentDevice() final;

    void CheckFormat() const;
    [[nodiscard]] bool CreateShaders();

    // Declared before the shaders, so that it is destroyed after them.
    CD3d9Device m_device;
    CD3d9Shaders m_shaders;
};

class CDrawCtx_D3d9Ex final : public CDrawCtx_D3d9
{
public:
    [[nodiscard]] static KvResult CreateInstance(HWND hWnd, const VantuRect& area, IDrawContext** ppOut)
    {
        return CreateComponent<CDrawCtx_D3d9Ex>(ppOut, hWnd, area);
    }
    CDrawCtx_D3d9Ex() : CDrawCtx_D3d9(D3d9Kind::kEx, "CDrawCtx_D3d9Ex") {}

    DrawContextType GetType() const override { return DrawContextType::kDirect3D9Ex; }

private:
    [[nodiscard]] bool OnPresented(HRESULT hr, const COperationTrace& trace) override;
    DrawDeviceState OnStateAnswer(HRESULT hr, const COperationTrace& trace) override;
};

} // namespace vantu
