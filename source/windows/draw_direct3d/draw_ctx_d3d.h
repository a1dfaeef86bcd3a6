#pragma once

#include "core/component.h"
#include "render/common/operation_trace.h"
#include "render/common/shader_monitor.h"
#include "render/draw/draw_layer.h"

#include <windows.h>

namespace vantu {

// What the Direct3D draw contexts have in common: the order of their steps, the watch on the window's monitor, and the
// gone flag. The first step that fails, in the context or in one of its pictures, sets that for good; every operation
// then only traces.
class CDrawCtx_D3d : public CComponent<IDrawContext, IDrawContextD3d>
{
public:
    [[nodiscard]] KvResult Move(const VantuRect& area) final;
    [[nodiscard]] KvResult CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture) final;
    [[nodiscard]] KvResult FillColor(const VantuRect& rect, const VantuColor& color) final;
    [[nodiscard]] KvResult SetClipping(const VantuRect& rect) final;
    [[nodiscard]] KvResult DrawBegin() final;
    [[nodiscard]] KvResult DrawEnd() final;

    DrawDeviceState GetDeviceState() final;
    [[nodiscard]] KvResult Recreate() final;
    [[nodiscard]] KvResult Reset() final;

    // For the pictures. Runs the steps of an operation unless the context is gone, and makes it gone if they fail.
    template <class Steps>
    [[nodiscard]] bool UnlessGone(const COperationTrace& trace, Steps steps)
    {
        if (m_bGone)
            return TraceGone(trace, "IsGone");
        m_bGone = !steps();
        return !m_bGone || TraceGone(trace, "Gone");
    }
    // Where in the window the back buffer's top left corner is shown.
    virtual VantuPoint Origin() const = 0;
    CShaderMonitor& ShaderMonitor() { return m_shaderMonitor; }

protected:
    // Steps that a family shares are traced as szFamily, the others as szClass.
    CDrawCtx_D3d(const char* szFamily, const char* szClass)
        : m_trace{this, szClass, true}, m_family{this, szFamily, true}
    {}

    // The end of Init, once the libraries are loaded.
    [[nodiscard]] bool Attach(HWND hWnd, const VantuRect& area);
    [[nodiscard]] bool DoReset();

    [[nodiscard]] virtual bool CreateDevice(HMONITOR hMonitor) = 0;
    [[nodiscard]] virtual bool ResetDevice() = 0;
    virtual void DoDestroy() = 0;
    // For a context that is not gone, in a window that lies on hMonitor.
    virtual DrawDeviceState CheckDeviceState(HMONITOR hMonitor, const COperationTrace& trace) = 0;

    virtual VantuSize MaxTextureSize() const = 0;
    [[nodiscard]] virtual KvResult CreatePicture(const DrawPicDesc& desc, IDrawPicture** ppPicture) = 0;
    // Rectangles are in the back buffer, and lie inside the area.
    [[nodiscard]] virtual bool DoFillColor(const RECT& rect, const VantuColor& color) = 0;
    [[nodiscard]] virtual bool DoSetClipping(const RECT& rect) = 0;
    [[nodiscard]] virtual bool DoDrawBegin() = 0;
    [[nodiscard]] virtual bool PresentDevice() = 0;

    void TraceMonitorChange(const COperationTrace& trace, TraceLevel level, HMONITOR hMonitor) const;

    const TraceOwner m_trace;
    const TraceOwner m_family;
    HWND m_hWnd = nullptr;
    VantuRect m_area{};
    HMONITOR m_hMonitor = nullptr; // The one that the device serves.
    bool m_bNeedCheck = false;     // Every DrawEnd asks for a check until one has cleared this.

private:
    template <class Step>
    [[nodiscard]] bool RunStep(const char* szOperation, const char* szStep, Step step);
    [[nodiscard]] bool TraceGone(const COperationTrace& trace, const char* szCall) const;
    [[nodiscard]] bool DoCreate();
    [[nodiscard]] bool DoDrawEnd();
    bool HasLeftItsMonitor() const;
    RECT InBackBuffer(const VantuRect& rect) const;

    bool m_bGone = false;
    CShaderMonitor m_shaderMonitor;
};

} // namespace vantu
