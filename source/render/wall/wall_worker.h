#pragma once

#include "core/os/simple_thread.h"
#include "core/time/frame_rate_counter.h"
#include "render/common/operation_trace.h"
#include "render/wall/cmd_queue.h"
#include "render/wall/wnd_tree.h"

namespace vantu {

// Why the worker does not draw. While any of them holds, the render context is free for another thread to change.
enum class WallPause
{
    kWndMoving,
    kCtxRepairing,
    kWinDisplayChange, // Or a change of the render method.
};

// The wall's thread, with the tree that only it touches. Every change reaches the tree as a command; the worker runs
// all that are queued and then draws. The public operations are for any other thread.
class CWallWorker
{
public:
    class IOwner
    {
    public:
        // On the worker, which has paused itself with kCtxRepairing.
        virtual void StartMainthreadRepairing() = 0;
    };

    CWallWorker(IOwner& owner, const TraceOwner& trace) : m_owner(owner), m_trace(trace) {}
    ~CWallWorker() { Stop(); }

    [[nodiscard]] bool Start(RefPtr<IRenderContext> pContext);
    void Stop();
    // After Stop: runs what is still queued, on the caller's thread.
    void RunQueuedCmds() { m_queue.TakeAll().Run(); }

    void SetStrategy(RenderStrategy strategy) { m_queue.SetStrategy(strategy); }
    RenderStrategy Strategy() const { return m_queue.Strategy(); }
    void RequestUpdate() { m_queue.RequestUpdate(); }

    // Returns once the running worker has paused.
    void Send_Begin(WallPause pause);
    void Post_End(WallPause pause);

    void Post_CreateWnd(WndId idParent, WndId idWnd, const VantuRect& rect);
    void Post_DestoryWnd(WndId idWnd);
    void Post_MoveWnd(WndId idWnd, const VantuRect& rect);
    void Post_ShowWnd(WndId idWnd, bool bVisible);
    void Post_SetBgClr(WndId idWnd, const VantuColor& color);
    void Post_AddPic(WndId idWnd, PictureLayer layer, uint32_t ulId, const RenderPicDesc& desc, PicturePixels pixels);
    void Post_SetPic(WndId idWnd, PictureLayer layer, uint32_t ulId, const RenderPicDesc& desc);
    void Post_DelPic(WndId idWnd, PictureLayer layer, uint32_t ulId);
    void Post_ClearVideo(WndId idWnd);
    void Post_SetAspectRatio(WndId idWnd, RenderAspectRatioMode mode);
    void Post_SetMirror(WndId idWnd, Mirroring mirroring);
    void Post_SetFrame(WndId idWnd, IVideoFrame* pFrame, const VideoFrameExtraInfo* pExtra);

private:
    template <class Body>
    void Post(const CmdKind& kind, WndId idWnd, Body body);
    template <class Change>
    void PostToWnd(const CmdKind& kind, WndId idWnd, Change change);
    COperationTrace TraceOfPost(const CmdKind& kind) const;
    bool& FlagOf(WallPause pause);

    void Thread_Working();
    bool CanRender() const { return m_tree.HasRoot() && !m_bWndMoving && !m_bCtxRepairing && !m_bWinDisplayChanging; }
    void CountPass(const COperationTrace& trace);

    IOwner& m_owner;
    const TraceOwner m_trace;
    CCmdQueue m_queue;
    CSimpleThread m_threadWorking;

    // The worker's own.
    RefPtr<IRenderContext> m_pContext;
    CWndTree m_tree;
    bool m_bWndMoving = false;
    bool m_bCtxRepairing = false;
    bool m_bWinDisplayChanging = false;
    CFrameRateCounter m_frameRate;
    std::optional<uint32_t> m_ulLastFpsTrace;
};

} // namespace vantu
