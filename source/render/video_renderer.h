#pragma once

#include "core/frames/frame_check.h"
#include "core/frames/input_guard.h"
#include "core/memory/retired_blocks.h"
#include "core/task_worker.h"
#include "render/render_object_holder.h"
#include "vantu/video_renderer.h"

namespace vantu {

// IVideoRenderer's Lock and Unlock, kept apart from the input guard's operations of the same names.
class CLockableVideoRenderer : public IVideoRenderer
{
public:
    KvResult Lock() VANTU_ACQUIRE(m_csState) final;
    KvResult Unlock() VANTU_RELEASE(m_csState) final;

protected:
    const TraceOwner m_trace{this, "CVideoRenderer"};
    CCriticalSection m_csState;
};

// Draws the newest frame of a stream into a window, on the thread that the host chose.
//
// m_csState guards the render object, its settings and the last frame, and is held while drawing. The host can hold it
// too, so nothing waits for the task worker under it. m_csPending, taken second, guards the hand-over of frames: unless
// frames are drawn on the caller's thread, a producer takes only that one and so never waits for drawing.
class CVideoRenderer final : public CAggregatableComponent<CLockableVideoRenderer, IVideoRendererWin, IVideoStatistics,
                                                           IVideoSnapshot, CVideoInputGuard>,
                             private ITaskSink
{
public:
    [[nodiscard]] static KvResult CreateInstance(HWND hWnd, IVideoRenderer** ppOut)
    {
        return CreateComponent<CVideoRenderer>(ppOut, hWnd);
    }
    // Before the renderer is shared, and so without the locks.
    [[nodiscard]] bool Init(HWND hWnd) VANTU_NO_THREAD_SAFETY_ANALYSIS;
    ~CVideoRenderer() override;
    // A host may pass a destroyed renderer where its own input would do: its storage is not the host's next object's.
    static void operator delete(void* pBlock, size_t cbBlock) { CRetiredBlocks::Instance().Retire(pBlock, cbBlock); }

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;
    KvResult AddPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) override;
    KvResult DelPicture(uint32_t ulId) override;
    KvResult GetPicture(uint32_t ulId, RenderPicDesc* pPicDesc) override;
    KvResult ClearVideo() override;
    KvResult Update() override;
    KvResult SetBackgroundColor(const VantuColor* pcolor) override;
    KvResult GetBackgroundColor(VantuColor* pcolor) override;
    KvResult SetAspectRatio(RenderAspectRatioMode mode) override;
    KvResult GetAspectRatio(RenderAspectRatioMode* pmode) override;
    KvResult SetMirroring(uint8_t bMirrorXAxis, uint8_t bMirrorYAxis) override;
    KvResult GetMirroring(uint8_t* pbMirrorXAxis, uint8_t* pbMirrorYAxis) override;

    KvResult OnDisplayChange() override;
    KvResult OnWindowPositionChange() override;
    KvResult SetRenderMethod(RenderMethod mode) override;
    KvResult GetRenderMethod(RenderMethod* pmode) override;
    KvResult SetRenderThreadMethod(RenderThreadMethod method) override;
    KvResult GetRenderThreadMethod(RenderThreadMethod* pmethod) override;

    KvResult GetFrameCount(uint32_t* pulCount) override;
    KvResult Snapshot(BitmapHandle* phBitmap) override;

private:
    // A frame with the description that was checked on its arrival.
    struct HeldFrame
    {
        RefPtr<IVideoFrame> pFrame;
        RawDesc raw;
        uint32_t ulFlags = 0;
    };

    void OnFinalRelease() override;
    void OnTaskProcess() override;
    void OnTaskCancel() override {}

    void TraceArrival(const FrameView& view) const;
    [[nodiscard]] bool PrepareTaskWorker() VANTU_REQUIRES(m_csState);
    void RequestDrawing() VANTU_REQUIRES(m_csPending);
    HeldFrame TakePendingFrame();
    [[nodiscard]] KvResult DoRender(HeldFrame frame) VANTU_REQUIRES(m_csState);

    HWND m_hWnd = nullptr;
    std::atomic<uint32_t> m_ulFrameCount = 0;

    CRenderObjectHolder m_holder VANTU_GUARDED_BY(m_csState){m_trace, CRenderObjectHolder::Use::kVideo};
    HeldFrame m_lastFrame VANTU_GUARDED_BY(m_csState);
    RenderAspectRatioMode m_aspectratiomode VANTU_GUARDED_BY(m_csState) = kAspectStretch;
    uint8_t m_bMirrorXAxis VANTU_GUARDED_BY(m_csState) = 0;
    uint8_t m_bMirrorYAxis VANTU_GUARDED_BY(m_csState) = 0;

    // The method and the worker change under both locks, so either one is enough to read them: the analysis, which
    // cannot say "either", checks neither.
    CCriticalSection m_csPending;
    HeldFrame m_pendingFrame VANTU_GUARDED_BY(m_csPending);
    RenderThreadMethod m_threadMethod = kRenderOnWindowPaint;
    RefPtr<ITaskWorker> m_pTaskWorker; // From its first use until the end.
    bool m_bTaskQueued VANTU_GUARDED_BY(m_csPending) = false;
};

} // namespace vantu
