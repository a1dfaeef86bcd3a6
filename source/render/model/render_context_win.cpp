#include "render/model/render_context_win.h"

#include "render/common/placement.h"
#include "render/common/render_settings.h"
#include "render/draw/draw_ctx_gdi.h"
#include "render/model/render_objects.h"
#include "windows/direct3d/graphics_adapter.h"
#include "windows/draw_direct3d/draw_ctx_d3d11.h"
#include "windows/draw_direct3d/draw_ctx_d3d9.h"

namespace vantu {
namespace {

// A render object that is on its context's list for as long as it lives.
template <class Kind, RenderObjType kType>
class CRenderObjWin final : public Kind, private IRenderObjWin
{
public:
    explicit CRenderObjWin(CRenderContextWin& context) : Kind(context), m_manager(context)
    {
        m_manager.RegisterObj(kType, this);
    }
    ~CRenderObjWin() override { m_manager.UnregisterObj(kType, this); }

private:
    void Discard() override { this->m_drawObj.Discard(); }
    // The next Prepare makes the draw picture from what the object holds.
    bool Restore() override { return true; }

    IRenderCtxWin_ObjMgr& m_manager;
};

using CRenderFrameWin = CRenderObjWin<CRenderFrame, RenderObjType::kFrame>;
using CRenderPictureWin = CRenderObjWin<CRenderPicture, RenderObjType::kPicture>;
using CRenderColorWin = CRenderObjWin<CRenderColor, RenderObjType::kColor>;

} // namespace

bool CRenderContextWin::Init(WindowHandle hWnd, const VantuRect& area)
{
    m_hWnd = hWnd;
    m_area = area;
    ReplaceCtx(m_trace("Init"));
    return bool(m_pCtx);
}

KvResult CRenderContextWin::Move(const VantuRect& area)
{
    const bool bDropsFrames = SizeOf(area) != SizeOf(m_area) && ResetDropsFrames();
    if (bDropsFrames)
        DiscardObjs(RenderObjType::kFrame);
    const KvResult result = CRenderContext::Move(area);
    if (Succeeded(result)) {
        m_area = area;
        if (bDropsFrames)
            RestoreObjs(RenderObjType::kFrame);
    }
    return result;
}

KvResult CRenderContextWin::CreateRenderFrame(IRenderFrame** ppFrame)
{
    return TraceCreation(CreateRenderObj<CRenderFrameWin>(*this, ppFrame), "Frame");
}

KvResult CRenderContextWin::CreateRenderPicture(IRenderPicture** ppPicture)
{
    return TraceCreation(CreateRenderObj<CRenderPictureWin>(*this, ppPicture), "Picture");
}

KvResult CRenderContextWin::CreateRenderColor(IRenderColor** ppColor)
{
    return TraceCreation(CreateRenderObj<CRenderColorWin>(*this, ppColor), "Color");
}

KvResult CRenderContextWin::TraceCreation(KvResult result, const char* szKind) const
{
    if (Failed(result))
        m_trace("CreateRender", szKind).Error(" CRender%sWin::CreateInstance failed!", szKind);
    return result;
}

KvResult CRenderContextWin::OnDisplayChange()
{
    const COperationTrace trace = m_trace("OnDisplayChange");
    trace.Info(".");
    ReplaceCtx(trace);
    return kOk;
}

KvResult CRenderContextWin::SetRenderMethod(RenderMethod mode)
{
    const COperationTrace trace = m_trace("SetRenderMethod");
    trace.Info(". mode = %d", mode);
    m_method = mode;
    ReplaceCtx(trace);
    return kOk;
}

void CRenderContextWin::ReplaceCtx(const COperationTrace& trace)
{
    ReleaseCtx();
    if (m_method == kRenderMethodDirect3D && !CreateD3dCtx())
        trace.Error(" CreateD3dCtx failed! use CreateGdiCtx");
    if (!m_pCtx)
        (void)CreateGdiCtx(); // a failure is traced, and the context stands without a draw context
    RestoreAllObjs();
}

void CRenderContextWin::ReleaseCtx()
{
    DiscardAllObjs();
    m_pCtx.Reset();
}

bool CRenderContextWin::CreateD3dCtx()
{
    const COperationTrace trace = m_trace("CreateD3dCtx");
    if (GetProfRenderMethod()) {
        trace.Warning(" CRenderObjectFactory::GetProfRenderMethod method not d3d.");
        return false;
    }
    if (IsRemoteSession()) {
        trace.Warning(" remote session do not use d3d.");
        return false;
    }

    const bool bTry11 = GetProfD3dApi() || IsIntelHDGraphicsWith212016XX();
    return (bTry11 && CreateCtx(CDrawCtx_D3d11::CreateInstance, "CDrawCtx_D3d11", trace)) ||
           CreateCtx(CDrawCtx_D3d9Ex::CreateInstance, "CDrawCtx_D3d9Ex", trace) ||
           CreateCtx(CDrawCtx_D3d9::CreateInstance, "CDrawCtx_D3d9", trace);
}

bool CRenderContextWin::CreateGdiCtx()
{
    return CreateCtx(CDrawCtx_GDI::CreateInstance, "CDrawCtx_GDI", m_trace("CreateGdiCtx"));
}

bool CRenderContextWin::CreateCtx(Factory pfnCreate, const char* szClass, const COperationTrace& trace)
{
    return Succeeded(pfnCreate(m_hWnd, m_area, m_pCtx.Put())) || trace.Error(" %s::CreateInstance failed!", szClass);
}

KvResult CRenderContextWin::CheckDeviceState()
{
    const DrawDeviceState state = HandleDeviceState();
    if (state == DrawDeviceState::kGone)
        D3dTrytoRevive();
    return m_pCtx && (state == DrawDeviceState::kDrawable || state == DrawDeviceState::kGone) ? kOk : kNothingDone;
}

// The state after whatever the context itself can do about it.
DrawDeviceState CRenderContextWin::HandleDeviceState()
{
    const RefPtr<IDrawContextD3d> pD3d = Query<IDrawContextD3d>(m_pCtx);
    const DrawDeviceState state = pD3d ? pD3d->GetDeviceState() : DrawDeviceState::kDrawable;
    if (state == DrawDeviceState::kNeedsRecreate)
        D3dRecreate(*pD3d);
    else if (state == DrawDeviceState::kNeedsReset)
        D3dReset(*pD3d);
    else
        return state;
    return pD3d->GetDeviceState();
}

void CRenderContextWin::D3dRecreate(IDrawContextD3d& d3d)
{
    m_trace("D3dRecreate").Info(".");
    DiscardAllObjs();
    (void)d3d.Recreate(); // it always succeeds: a failure marks the context gone
    RestoreAllObjs();
}

void CRenderContextWin::D3dReset(IDrawContextD3d& d3d)
{
    m_trace("D3dReset").Info(".");
    const bool bDropsFrames = ResetDropsFrames();
    if (bDropsFrames)
        DiscardObjs(RenderObjType::kFrame);
    (void)d3d.Reset(); // it always succeeds: a failure marks the context gone
    if (bDropsFrames)
        RestoreObjs(RenderObjType::kFrame);
}

void CRenderContextWin::D3dTrytoRevive()
{
    const COperationTrace trace = m_trace("D3dTrytoRevive");
    trace.Info(".");
    ReleaseCtx();
    if (CreateD3dCtx()) {
        trace.Info(" revive success.");
    } else {
        trace.Info(" revive failed. Downgrade To Gdi.");
        (void)CreateGdiCtx(); // a failure is traced, and the context stands without a draw context
    }
    RestoreAllObjs();
}

void CRenderContextWin::RegisterObj(RenderObjType type, IRenderObjWin* pObj)
{
    const CAutoLock lock(m_csObjs);
    if (ObjList* pObjs = ObjsOf(type, __func__))
        pObjs->push_back(pObj);
}

void CRenderContextWin::UnregisterObj(RenderObjType type, IRenderObjWin* pObj)
{
    const CAutoLock lock(m_csObjs);
    if (ObjList* pObjs = ObjsOf(type, __func__))
        std::erase(*pObjs, pObj);
}

CRenderContextWin::ObjList* CRenderContextWin::ObjsOf(RenderObjType type, const char* szOperation)
{
    if (size_t(type) < m_objs.size())
        return &m_objs[size_t(type)];
    m_trace(szOperation).Error(" unknown type! type = %d", int(type));
    return nullptr;
}

// Restoring traces an unknown type under DiscardObjs too.
void CRenderContextWin::DiscardObjs(RenderObjType type)
{
    const CAutoLock lock(m_csObjs);
    if (ObjList* pObjs = ObjsOf(type, "DiscardObjs")) {
        for (IRenderObjWin* pObj : *pObjs)
            pObj->Discard();
    }
}

void CRenderContextWin::RestoreObjs(RenderObjType type)
{
    const CAutoLock lock(m_csObjs);
    if (ObjList* pObjs = ObjsOf(type, "DiscardObjs")) {
        for (IRenderObjWin* pObj : *pObjs)
            pObj->Restore();
    }
}

constexpr RenderObjType kAllObjTypes[] = {RenderObjType::kFrame, RenderObjType::kPicture, RenderObjType::kColor};

void CRenderContextWin::DiscardAllObjs()
{
    for (const RenderObjType type : kAllObjTypes)
        DiscardObjs(type);
}

void CRenderContextWin::RestoreAllObjs()
{
    for (const RenderObjType type : kAllObjTypes)
        RestoreObjs(type);
}

// A plain Direct3D 9 device refuses a reset while anything lives in its default pool, and only frames do.
bool CRenderContextWin::ResetDropsFrames() const
{
    const RefPtr<IDrawContextD3d> pD3d = Query<IDrawContextD3d>(m_pCtx);
    return pD3d && pD3d->GetType() == DrawContextType::kDirect3D9;
}

} // namespace vantu
