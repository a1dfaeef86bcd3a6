/*
 * Queues window changes for the worker and makes context changes itself while the worker is
 * paused. MoveRenderer and SetRenderMethod take m_csContext through CContextChange, while
 * OnMessage tries it for display changes and repairs, and a request that finds it taken is flagged
 * and posted again. A failed device check or draw posts kRepairMessage to the hidden window, whose
 * handler retries on a timer until the device state is kOk.
 */
#include "render/wall/video_wall_renderer.h"

#include "render/model/render_context_win.h"

namespace vantu {
namespace {

constexpr UINT kRepairMessage = 0x9025;
constexpr UINT_PTR kRepairTimer = 1;
constexpr UINT kRepairRetryMs = 100;

bool HasNoSize(const VantuRect& rect)
{
    return rect.width <= 0 || rect.height <= 0;
}

} // namespace

class VANTU_SCOPED_CAPABILITY CVideoWallRenderer::CContextChange
{
public:
    explicit CContextChange(CVideoWallRenderer& wall) VANTU_ACQUIRE(wall.m_csContext) : m_wall(wall)
    {
        m_wall.m_csContext.Enter();
    }
    ~CContextChange() VANTU_RELEASE()
    {
        // The lock goes first. A message posted earlier could fail TryEnter again and set its flag
        // after PostDeferred had looked.
        m_wall.m_csContext.Leave();
        m_wall.PostDeferred();
    }
    CContextChange(const CContextChange&) = delete;
    CContextChange& operator=(const CContextChange&) = delete;

private:
    CVideoWallRenderer& m_wall;
};

// Pauses the worker, makes the change and leaves the worker paused.
template <class Change>
void CVideoWallRenderer::PauseFor(WallPause pause, Change change)
{
    m_worker.Send_Begin(pause);
    // Restored, not just cleared: if a message handled inside the change leads this thread here
    // again, the inner call reads true and puts true back, and only the outer one ends with false.
    const bool bWasChanging = std::exchange(m_bChangingContext, true);
    change();
    m_bChangingContext = bWasChanging;
}

template <class Change>
void CVideoWallRenderer::WhilePaused(WallPause pause, Change change)
{
    PauseFor(pause, change);
    m_worker.Post_End(pause);
}

void CVideoWallRenderer::PostDeferred()
{
    // Repeated requests of one kind during a hold share a flag and are posted once.
    const CAutoLock lock(m_csDeferred);
    if (std::exchange(m_bDeferredDisplayChange, false))
        PostMessageW(m_hiddenWindow.Handle(), WM_DISPLAYCHANGE, 0, 0);
    if (std::exchange(m_bDeferredRepair, false))
        PostMessageW(m_hiddenWindow.Handle(), kRepairMessage, 0, 0);
}

bool CVideoWallRenderer::Init(WindowHandle hWnd, VantuRect area)
{
    const COperationTrace trace = m_trace("Init");
    trace.Info(" begin. window = 0x%p,(%d,%d,%d,%d)", static_cast<void*>(hWnd), area.x, area.y, area.width,
               area.height);
    if (!hWnd)
        return trace.Error(" NULL == window!");
    if (HasNoSize(area)) {
        trace.Warning(" adjust size to 1,1");
        area.width = area.height = 1;
    }

    if (!trace.Step(Succeeded(CRenderContextWin::CreateInstance(hWnd, area, m_pContext.Put())),
                    "CRenderContextWin::CreateInstance") ||
        !m_hiddenWindow.Create(L"CVideoWallRenderer_", *this, trace))
        return false;
    m_pContextWin = Query<IRenderContextWin>(m_pContext);
    m_area = area;

    m_root.Attach(m_hub);
    // Queued before the worker starts, so the root window comes ahead of the commands that name
    // it. Its id is the address that m_root was given, so commands posted through m_root carry the
    // same id.
    m_worker.Post_CreateWnd(nullptr, this, area);
    if (!trace.Step(m_worker.Start(m_pContext), "m_threadWorking.Create"))
        return false;
    trace.Info(" end. window = 0x%p", static_cast<void*>(hWnd));
    return true;
}

// The hidden window's handler waits for the worker, and the worker posts to that window: hence the order.
void CVideoWallRenderer::OnFinalRelease()
{
    const COperationTrace trace = m_trace("Uninit");
    trace.Info(" begin");
    m_hiddenWindow.Detach();
    m_worker.Stop();
    m_hiddenWindow.Destroy();
    // No sub renderer can post after this, so the wall's own window is destroyed behind all their
    // commands.
    m_hub.DetachSubRenderers();

    trace.Info(" discard cmd begin");
    m_worker.Post_DestoryWnd(this);
    m_worker.RunQueuedCmds();
    trace.Info(" discard cmd end");
    trace.Info(" end");
}

KvResult CVideoWallRenderer::MoveRenderer(const VantuRect* pRect)
{
    if (!pRect)
        return m_root.RefuseEmpty(__func__, "pRect");
    const VantuRect area = *pRect;
    m_trace(__func__).Info(" (%d,%d,%d,%d)", area.x, area.y, area.width, area.height);
    // Unlike Init, which turns 640 by 0 into 1 by 1, a move to such an area is ignored and the old
    // one stays.
    if (HasNoSize(area))
        return kOk;

    const CContextChange change(*this);
    // A second move to the same area only posts the window's move, and neither pauses the worker
    // nor touches the context.
    if (std::exchange(m_area, area) == area) {
        m_worker.Post_MoveWnd(this, area);
        return kOk;
    }

    WhilePaused(WallPause::kWndMoving, [&]() VANTU_REQUIRES(m_csContext) {
        m_worker.Post_MoveWnd(this, area);
        (void)m_pContext->Move(area); // the device state, checked next, shows what went wrong
        if (m_pContextWin->CheckDeviceState() != kOk) {
            // A pause of its own, because WhilePaused ends kWndMoving right after this change. The
            // worker stays paused until OnRepairRequest ends kCtxRepairing.
            m_worker.Send_Begin(WallPause::kCtxRepairing);
            StartMainthreadRepairing();
        }
    });
    return kOk;
}

KvResult CVideoWallRenderer::SetRenderStrategy(RenderStrategy strategy)
{
    const COperationTrace trace = m_trace(__func__);
    if (strategy > kRenderOnChange)
        return trace.Refuse("strategy = %u.", strategy);
    trace.Info(" strategy = %u", strategy);
    m_worker.SetStrategy(strategy);
    return kOk;
}

KvResult CVideoWallRenderer::GetRenderStrategy(RenderStrategy* pstrategy)
{
    if (!pstrategy)
        return m_root.RefuseEmpty(__func__, "pstrategy");
    *pstrategy = m_worker.Strategy();
    return kOk;
}

KvResult CVideoWallRenderer::Update()
{
    m_trace(__func__).Info(".");
    m_worker.RequestUpdate();
    return kOk;
}

KvResult CVideoWallRenderer::SetRenderMethod(RenderMethod mode)
{
    const COperationTrace trace = m_trace(__func__);
    if (mode > kRenderMethodDirect3D)
        return trace.Refuse("mode = %d.", mode);
    trace.Info(". mode = %d", mode);

    const CContextChange change(*this);
    WhilePaused(WallPause::kWinDisplayChange, [&]() VANTU_REQUIRES(m_csContext) {
        (void)m_pContextWin->SetRenderMethod(mode); // it always succeeds, tracing a fall back to GDI
        m_method = mode;
    });
    return kOk;
}

KvResult CVideoWallRenderer::GetRenderMethod(RenderMethod* pmode)
{
    if (!pmode)
        return m_root.RefuseEmpty(__func__, "pmode");
    *pmode = m_method;
    return kOk;
}

void CVideoWallRenderer::StartMainthreadRepairing()
{
    m_trace(__func__).Info(".");
    // Posted, not sent: the worker calls this too, and the window's thread may be waiting for the
    // worker in Send_Begin, so waiting here could block both.
    PostMessageW(m_hiddenWindow.Handle(), kRepairMessage, 0, 0);
}

bool CVideoWallRenderer::OnMessage(UINT uMessage)
{
    if (uMessage != WM_DISPLAYCHANGE && uMessage != kRepairMessage && uMessage != WM_TIMER)
        return false;
    {
        const CAutoLock lock(m_csDeferred);
        // On failure the message counts as handled, since the holder posts it again. A timer tick
        // is then kept as a plain repair request.
        if (!m_csContext.TryEnter()) {
            (uMessage == WM_DISPLAYCHANGE ? m_bDeferredDisplayChange : m_bDeferredRepair) = true;
            return true;
        }
    }

    // Direct3D sends messages, and a thread that waits for their answers is given those sent to it. So this may be the
    // very thread that is in the middle of changing the context.
    if (m_bChangingContext)
        PostMessageW(m_hiddenWindow.Handle(), uMessage, 0, 0);
    else if (uMessage == WM_DISPLAYCHANGE)
        OnDisplayChange();
    else
        OnRepairRequest();
    // This hold needs no PostDeferred: messages arrive on this thread alone, and a nested one gets
    // the lock again, so no flag is set meanwhile.
    m_csContext.Leave();
    return true;
}

void CVideoWallRenderer::OnDisplayChange()
{
    m_trace(__func__).Info(".");
    // It always succeeds, tracing a fall back to GDI.
    WhilePaused(WallPause::kWinDisplayChange,
                [&]() VANTU_REQUIRES(m_csContext) { (void)m_pContextWin->OnDisplayChange(); });
}

// The request may be stale, and the worker drawing again, so every repair pauses it first.
void CVideoWallRenderer::OnRepairRequest()
{
    bool bRepaired = false;
    // PauseFor and not WhilePaused, because a failed try must leave the worker paused. If two
    // tries fail and the third works, the pause is begun three times and ended once.
    PauseFor(WallPause::kCtxRepairing, [&]() VANTU_REQUIRES(m_csContext) { bRepaired = TrytoMainthreadRepair(); });
    if (bRepaired) {
        KillTimer(m_hiddenWindow.Handle(), kRepairTimer);
        m_worker.Post_End(WallPause::kCtxRepairing);
    } else {
        // Setting the same timer id again replaces the timer and adds no second one. Its WM_TIMER
        // leads back here through OnMessage.
        SetTimer(m_hiddenWindow.Handle(), kRepairTimer, kRepairRetryMs, nullptr);
    }
}

bool CVideoWallRenderer::TrytoMainthreadRepair()
{
    const COperationTrace trace = m_trace(__func__);
    trace.Info(".");
    const bool bRepaired = m_pContextWin->CheckDeviceState() == kOk;
    trace.Info(bRepaired ? " success." : " can not repair now, need retry next time.");
    return bRepaired;
}

} // namespace vantu
