#pragma once

#include "core/os/lock.h"
#include "render/model/render_context.h"

#include <array>
#include <vector>

namespace vantu {

// A render object whose draw picture can be taken away. Its next Prepare makes a new one.
class IRenderObjWin
{
public:
    virtual void Discard() = 0;
    // Called once the draw context can take pictures again.
    [[nodiscard]] virtual bool Restore() = 0;
};

enum class RenderObjType
{
    kPicture,
    kFrame,
    kColor,
    kCount,
};

class IRenderCtxWin_ObjMgr
{
public:
    virtual void RegisterObj(RenderObjType type, IRenderObjWin* pObj) = 0;
    virtual void UnregisterObj(RenderObjType type, IRenderObjWin* pObj) = 0;
};

// The render model over a window. It chooses the back end, sees it through lost, reset, moved and removed devices, and
// falls back to GDI when Direct3D cannot be revived.
class CRenderContextWin final : public CImplements<CRenderContext, IRenderContextWin>, public IRenderCtxWin_ObjMgr
{
public:
    [[nodiscard]] static KvResult CreateInstance(WindowHandle hWnd, const VantuRect& area, IRenderContext** ppOut)
    {
        return CreateComponent<CRenderContextWin>(ppOut, hWnd, area);
    }
    [[nodiscard]] bool Init(WindowHandle hWnd, const VantuRect& area);

    [[nodiscard]] KvResult Move(const VantuRect& area) override;
    [[nodiscard]] KvResult CreateRenderFrame(IRenderFrame** ppFrame) override;
    [[nodiscard]] KvResult CreateRenderPicture(IRenderPicture** ppPicture) override;
    [[nodiscard]] KvResult CreateRenderColor(IRenderColor** ppColor) override;

    [[nodiscard]] KvResult CheckDeviceState() override;
    KvResult OnDisplayChange() override;
    KvResult SetRenderMethod(RenderMethod mode) override;

    void RegisterObj(RenderObjType type, IRenderObjWin* pObj) override;
    void UnregisterObj(RenderObjType type, IRenderObjWin* pObj) override;

private:
    using Factory = KvResult (*)(WindowHandle, const VantuRect&, IDrawContext**);
    using ObjList = std::vector<IRenderObjWin*>;

    [[nodiscard]] KvResult TraceCreation(KvResult result, const char* szKind) const;

    void ReplaceCtx(const COperationTrace& trace);
    void ReleaseCtx();
    [[nodiscard]] bool CreateD3dCtx();
    [[nodiscard]] bool CreateGdiCtx();
    [[nodiscard]] bool CreateCtx(Factory pfnCreate, const char* szClass, const COperationTrace& trace);

    DrawDeviceState HandleDeviceState();
    void D3dRecreate(IDrawContextD3d& d3d);
    void D3dReset(IDrawContextD3d& d3d);
    void D3dTrytoRevive();

    ObjList* ObjsOf(RenderObjType type, const char* szOperation) VANTU_REQUIRES(m_csObjs);
    void DiscardObjs(RenderObjType type);
    void RestoreObjs(RenderObjType type);
    void DiscardAllObjs();
    void RestoreAllObjs();
    bool ResetDropsFrames() const;

    const TraceOwner m_trace{this, "CRenderContextWin"};
    WindowHandle m_hWnd = nullptr;
    VantuRect m_area{};
    RenderMethod m_method = kRenderMethodDirect3D; // Stays so after falling back to GDI.

    CCriticalSection m_csObjs;
    std::array<ObjList, size_t(RenderObjType::kCount)> m_objs VANTU_GUARDED_BY(m_csObjs);
};

} // namespace vantu
