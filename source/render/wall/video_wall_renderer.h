#pragma once

#include "core/component.h"
#include "render/wall/hidden_window.h"
#include "render/wall/wall_window.h"

namespace vantu {

// The video wall. Host threads queue changes for the worker, which alone draws. Whatever changes the render context
// itself (a move, another method, a display change, a repair) runs on the thread that asks for it, under m_csContext
// and with the worker paused. Repairs and display changes come to the creating thread through a hidden window.
//
// The window thread never waits for m_csContext: a host thread that holds it may be inside Direct3D, waiting for the
// window thread to answer a message. A request that finds the lock taken is left to the holder, which posts it again
// as it lets go.
class CVideoWallRenderer final : public CComponent<CWallWindowPort<IVideoWallRenderer>, IVideoWallRendererWin>,
                                 private CWallWorker::IOwner,
                                 private CHiddenWindow::IHandler
{
public:
    [[nodiscard]] static KvResult CreateInstance(WindowHandle hWnd, const VantuRect* pArea, IVideoWallRenderer** ppOut)
    {
        return pArea ? CreateComponent<CVideoWallRenderer>(ppOut, hWnd, *pArea) : kInvalidArgument;
    }
    // Before the wall is shared, and so without the locks.
    [[nodiscard]] bool Init(WindowHandle hWnd, VantuRect area) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    KvResult MoveRenderer(const VantuRect* pRect) override;
    KvResult SetRenderStrategy(RenderStrategy strategy) override;
    KvResult GetRenderStrategy(RenderStrategy* pstrategy) override;
    KvResult Update() override;

    KvResult SetRenderMethod(RenderMethod mode) override;
    KvResult GetRenderMethod(RenderMethod* pmode) override;

private:
    void OnFinalRelease() override;
    const CWallWindow& Window() const override { return m_root; }

    // A host thread's hold on m_csContext.
    class CContextChange;

    // A change that reads what the context lock guards says VANTU_REQUIRES(m_csContext) itself.
    template <class Change>
    void PauseFor(WallPause pause, Change change) VANTU_REQUIRES(m_csContext);
    template <class Change>
    void WhilePaused(WallPause pause, Change change) VANTU_REQUIRES(m_csContext);
    void PostDeferred();

    void StartMainthreadRepairing() override;
    [[nodiscard]] bool OnMessage(UINT uMessage) override;
    void OnDisplayChange() VANTU_REQUIRES(m_csContext);
    void OnRepairRequest() VANTU_REQUIRES(m_csContext);
    [[nodiscard]] bool TrytoMainthreadRepair() VANTU_REQUIRES(m_csContext);

    const TraceOwner m_trace{this, "CVideoWallRenderer"};
    CWallWorker m_worker{*this, m_trace};
    CWallHub m_hub{m_worker, m_trace};
    CWallWindow m_root{this, m_trace.szClass};
    CHiddenWindow m_hiddenWindow;
    std::atomic<RenderMethod> m_method = kRenderMethodDirect3D;

    CCriticalSection m_csContext;
    CCriticalSection m_csDeferred; // Taken first, so that a request cannot come between a holder's end and its check.
    bool m_bDeferredDisplayChange VANTU_GUARDED_BY(m_csDeferred) = false;
    bool m_bDeferredRepair VANTU_GUARDED_BY(m_csDeferred) = false;
    RefPtr<IRenderContext> m_pContext VANTU_PT_GUARDED_BY(m_csContext);
    RefPtr<IRenderContextWin> m_pContextWin VANTU_PT_GUARDED_BY(m_csContext);
    VantuRect m_area VANTU_GUARDED_BY(m_csContext){};
    bool m_bChangingContext VANTU_GUARDED_BY(m_csContext) = false;
};

} // namespace vantu
