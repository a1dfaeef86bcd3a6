/*
 * Frames enter through ReceiveVideoFrame, which checks and describes them, then either draws at
 * once under m_csState or parks the newest in m_pendingFrame under m_csPending and asks for a
 * drawing later. Update and OnTaskProcess collect the parked frame and pass it to DoRender, which
 * keeps it as m_lastFrame so that repaints and snapshots still have a picture. Settings are
 * changed under m_csState, so they never shift in the middle of a draw. Where both locks are
 * needed, m_csState is taken first.
 */
#include "render/video_renderer.h"

#include "core/global_share.h"
#include "core/os/system.h"
#include "render/common/window_geometry.h"

namespace vantu {
namespace {

// Both BGR24 types give the same raw type; the flip is not lost, because Describe carries it in
// bBottomUp. An empty result marks a type that cannot be drawn.
std::optional<RawBufferType> RawTypeOf(VideoType videotype)
{
    switch (videotype) {
    case vtI420: return RawBufferType::kI420;
    case vtYV12: return RawBufferType::kYV12;
    case vtYUY2: return RawBufferType::kYUY2;
    case vtUYVY: return RawBufferType::kUYVY;
    case vtNV12: return RawBufferType::kNV12;
    case vtBGR24:
    case vtBGR24VFlip: return RawBufferType::kR8G8B8;
    default: return std::nullopt;
    }
}

// Must succeed before Describe is called, which dereferences RawTypeOf's result without testing
// it.
bool CheckDrawable(const TraceSite& site, const VideoFormat& format)
{
    if (RawTypeOf(format.videotype))
        return CheckEvenSize(site, format, "I420 YV12");

    if (format.videotype == vtRGB24 || format.videotype == vtRGB24VFlip)
        site.Error("invalid argument. vtRGB24 and vtRGB24VFlip are not implemented.");
    else
        site.Error("invalid argument. unknown videotype %d.", format.videotype);
    return false;
}

// The description refers to the frame's data and does not copy the pixels, so it is only good
// while the frame is held. ulWidth and ulHeight stay those of the full frame, while region narrows
// them to its content.
RawDesc Describe(const FrameView& view, uint32_t ulFlags)
{
    const VideoRegion region = view.Content();
    return {
        .pData = view.pData,
        .type = *RawTypeOf(view.format.videotype),
        .ulWidth = view.format.ulWidth,
        .ulHeight = view.format.ulHeight,
        .bBottomUp = view.format.videotype == vtBGR24VFlip,
        .region = {int32_t(region.ulX), int32_t(region.ulY), int32_t(region.ulWidth), int32_t(region.ulHeight)},
        .rotation = RotationFromDegrees(view.ulRotation),
        .bWantsDcc = (ulFlags & kFrameCubicUpscale) != 0,
    };
}

} // namespace

KvResult CLockableVideoRenderer::Lock()
{
    m_trace("Lock").Info(".");
    // Stays held after the return, until Unlock. Meanwhile drawing and settings on other threads
    // wait, but producers can still park frames.
    m_csState.Enter();
    return kOk;
}

KvResult CLockableVideoRenderer::Unlock()
{
    m_trace("Unlock").Info(".");
    m_csState.Leave();
    return kOk;
}

bool CVideoRenderer::Init(HWND hWnd)
{
    const COperationTrace trace = m_trace("Init");
    trace.Info(" begin. hWnd = 0x%p", static_cast<void*>(hWnd));
    if (!hWnd)
        return trace.Error(" NULL == hWnd!");
    if (!IsWindow(hWnd))
        return trace.Error(" IsWindow(0x%x) failed! errorcode = 0x%x.", TraceAddress(hWnd), LastSystemError());

    m_hWnd = hWnd;
    if (!m_holder.Init(hWnd))
        return false;
    trace.Info(" end. hWnd = 0x%p", static_cast<void*>(hWnd));
    return true;
}

void CVideoRenderer::OnFinalRelease()
{
    // RequestDrawing hands the worker a bare pointer to this object, so it is withdrawn here. The
    // worker is null unless kRenderOnTaskWorker was chosen at some time.
    if (m_pTaskWorker)
        (void)m_pTaskWorker->Recall(this); // it fails only for a null task
}

CVideoRenderer::~CVideoRenderer()
{
    const COperationTrace trace = m_trace("Uninit");
    trace.Info(" begin");
    m_holder.Uninit();
    trace.Info(" end");
}

KvResult CVideoRenderer::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    // IVideoInput is not named among the component's template arguments, so it is answered here;
    // every other id goes to the base.
    if (iid == IVideoInput::kIid)
        return AssignInterface<IVideoInput>(this, ppOut);
    return CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

KvResult CVideoRenderer::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t, const VideoFrameExtraInfo* pExtra)
{
    const TraceSite site = m_trace("ReceiveVideoFrame").Site();
    const std::optional<FrameView> view = ReadFrame(site, pFrame);
    if (!view || !CheckDrawable(site, view->format))
        return kInvalidArgument;
    TraceArrival(*view);
    // Counts accepted frames, not drawn ones: if three arrive between two paints, the count rises
    // by 3 though only the last is drawn.
    ++m_ulFrameCount;

    const uint32_t ulFlags = ExtraOrDefault(pExtra).ulFlags;
    // The reference keeps the frame alive for as long as the description beside it is in use.
    HeldFrame frame{RefPtr(pFrame), Describe(*view, ulFlags), ulFlags};
    {
        // SetRenderThreadMethod switches under this lock too. A frame is therefore either parked
        // before the switch, which then finds it, or handled by the new method; none is left
        // behind.
        const CAutoLock lock(m_csPending);
        if (m_threadMethod != kRenderOnCallerThread) {
            std::swap(m_pendingFrame, frame); // The frame that it replaces goes after the lock.
            RequestDrawing();
            return kOk;
        }
    }
    // m_csPending has been released by now. Taking m_csState inside it would reverse the order
    // used by Update and OnTaskProcess, and the threads could deadlock.
    const CAutoLock lock(m_csState);
    // Only on this path does the caller learn how drawing went; for a parked frame kOk just means
    // that it was accepted.
    return DoRender(std::move(frame));
}

void CVideoRenderer::TraceArrival(const FrameView& view) const
{
    // Spares the window queries below for every frame when nothing would be traced.
    if (!IsTraceEnabled(kTraceInfo))
        return;

    const COperationTrace trace = m_trace("ReceiveVideoFrame");
    trace.Info(" fmt(%u,%u,%u),rgn(%u,%u,%u,%u),rotate(%d),m_hWnd(0x%p)", view.format.videotype, view.format.ulWidth,
               view.format.ulHeight, view.region.ulX, view.region.ulY, view.region.ulWidth, view.region.ulHeight,
               view.ulRotation, static_cast<void*>(m_hWnd));
    RECT rect{};
    GetWindowRect(m_hWnd, &rect);
    trace.Info(" window state,m_hWnd(0x%p),bVisible(%u),rcWin(%d,%d,%d,%d).", static_cast<void*>(m_hWnd),
               IsWindowVisible(m_hWnd), int(rect.left), int(rect.top), int(rect.right), int(rect.bottom));
}

// Under m_csPending. One queued task serves all the frames that arrive before it runs.
void CVideoRenderer::RequestDrawing()
{
    // This only marks the window for repainting; the parked frame is drawn when Update is called.
    // For kRenderOnCallerThread neither branch applies and nothing is requested.
    if (m_threadMethod == kRenderOnWindowPaint)
        InvalidateIfVisible(m_hWnd);
    else if (m_threadMethod == kRenderOnTaskWorker && !m_bTaskQueued)
        m_bTaskQueued = Succeeded(m_pTaskWorker->Assign(this));
}

// Callers hold m_csState from here until they have drawn, so that an older frame never overtakes a newer one.
CVideoRenderer::HeldFrame CVideoRenderer::TakePendingFrame()
{
    // Leaves an empty frame behind, so whoever comes second gets a null pFrame.
    const CAutoLock lock(m_csPending);
    return std::exchange(m_pendingFrame, {});
}

void CVideoRenderer::OnTaskProcess()
{
    const CAutoLock lock(m_csState);
    {
        const CAutoLock pendingLock(m_csPending);
        // Cleared before the frame is taken. A frame that arrives in between queues one more task,
        // which at worst finds nothing to do. Cleared afterwards, a frame arriving just after the
        // taking would see the flag still set, queue nothing, and stay parked until another one
        // came.
        m_bTaskQueued = false;
    }
    // The method may have changed while the task was queued. The parked frame then belongs to the
    // new method, so it is left alone.
    if (m_threadMethod != kRenderOnTaskWorker)
        return;
    // Unlike Update, an empty hand-over does not repaint here.
    if (HeldFrame frame = TakePendingFrame(); frame.pFrame)
        (void)DoRender(std::move(frame)); // the task has nobody to tell; DoRender traces its failures
}

KvResult CVideoRenderer::Update()
{
    m_trace("Update").Info(".");
    const CAutoLock lock(m_csState);
    // This also takes a frame that was parked for the worker, whose task then finds nothing and
    // leaves.
    return DoRender(TakePendingFrame());
}

// Under m_csState. Without a frame it repaints the last one.
KvResult CVideoRenderer::DoRender(HeldFrame frame)
{
    const COperationTrace trace = m_trace("DoRender");
    trace.Info(" pFrame(%p),flagFrame(%u)", static_cast<void*>(frame.pFrame.Get()), frame.ulFlags);
    trace.Info(" begin. renderer state,m_methodmode(%u),m_methodmode_real(%u),m_mapPics.size(%u),"
               "m_aspectratiomode(%u),m_bMirrorXAxis(%u),m_bMirrorYAxis(%u).",
               m_holder.RequestedMethod(), m_holder.RealMethod(), unsigned(m_holder.PictureCount()), m_aspectratiomode,
               m_bMirrorXAxis, m_bMirrorYAxis);
    m_holder.CheckOwnerThread();

    // Read before the move below, which empties frame.pFrame.
    const bool bNew = bool(frame.pFrame);
    if (bNew)
        m_lastFrame = std::move(frame);
    // A new frame is passed with one rectangle covering the whole picture, a repaint with a count
    // of 0, so the holder can tell them apart. Before the first frame, and after ClearVideo, only
    // the background is drawn.
    const VantuRect whole = m_lastFrame.raw.WholeRegion();
    const KvResult result = m_lastFrame.pFrame ? m_holder.Render(m_lastFrame.raw, {&whole, bNew ? 1U : 0U}, nullptr)
                                               : m_holder.RenderBkgnd();
    trace.Info(" end.");
    return result;
}

KvResult CVideoRenderer::ClearVideo()
{
    const CAutoLock lock(m_csState);
    m_holder.CheckOwnerThread();
    m_trace("ClearVideo").Info(".");
    // Both the last frame and the parked one have to go, or the next Update would bring the old
    // picture back. A task that is still queued then finds no frame and draws nothing.
    m_lastFrame = {};
    TakePendingFrame();
    m_holder.ClearRaw();
    return kOk;
}

KvResult CVideoRenderer::AddPicture(uint32_t ulId, const RenderPicDesc* pPicDesc)
{
    // The picture calls add only the lock, which keeps the set of pictures from changing during a
    // draw. Arguments and results pass through unchanged.
    const CAutoLock lock(m_csState);
    return m_holder.AddPicture(ulId, pPicDesc);
}

KvResult CVideoRenderer::DelPicture(uint32_t ulId)
{
    const CAutoLock lock(m_csState);
    return m_holder.DelPicture(ulId);
}

KvResult CVideoRenderer::GetPicture(uint32_t ulId, RenderPicDesc* pPicDesc)
{
    const CAutoLock lock(m_csState);
    return m_holder.GetPicture(ulId, pPicDesc);
}

KvResult CVideoRenderer::SetBackgroundColor(const VantuColor* pcolor)
{
    const CAutoLock lock(m_csState);
    return m_holder.SetBackgroundColor(pcolor);
}

KvResult CVideoRenderer::GetBackgroundColor(VantuColor* pcolor)
{
    const CAutoLock lock(m_csState);
    return m_holder.GetBackgroundColor(pcolor);
}

KvResult CVideoRenderer::SetAspectRatio(RenderAspectRatioMode mode)
{
    const COperationTrace trace = m_trace("SetAspectRatio");
    // Refused before anything is stored, so GetAspectRatio goes on reporting the last accepted
    // mode.
    if (mode > kAspectFill)
        return trace.Refuse("mode = %d.", mode);

    const CAutoLock lock(m_csState);
    m_holder.CheckOwnerThread();
    trace.Info(" mode = %d.", mode);
    // Kept in the host's own terms for GetAspectRatio, while the holder gets the converted layout
    // mode.
    m_aspectratiomode = mode;
    m_holder.SetAspectRatio(LayoutModeOf(mode), LayoutModeOf(mode));
    return kOk;
}

KvResult CVideoRenderer::GetAspectRatio(RenderAspectRatioMode* pmode)
{
    const COperationTrace trace = m_trace("GetAspectRatio");
    if (!pmode)
        return trace.Refuse("pmode is empty.");

    const CAutoLock lock(m_csState);
    m_holder.CheckOwnerThread();
    trace.Info(".");
    *pmode = m_aspectratiomode;
    return kOk;
}

KvResult CVideoRenderer::SetMirroring(uint8_t bMirrorXAxis, uint8_t bMirrorYAxis)
{
    const CAutoLock lock(m_csState);
    m_holder.CheckOwnerThread();
    m_trace("SetMirroring").Info(" bMirrorXAxis = %d, bMirrorYAxis = %d.", bMirrorXAxis, bMirrorYAxis);
    // The bytes are kept as given and only the holder gets them as booleans: a host that sets 2
    // reads back 2, and the holder sees true.
    m_bMirrorXAxis = bMirrorXAxis;
    m_bMirrorYAxis = bMirrorYAxis;
    m_holder.SetMirroring({.bXAxis = bMirrorXAxis != 0, .bYAxis = bMirrorYAxis != 0});
    return kOk;
}

KvResult CVideoRenderer::GetMirroring(uint8_t* pbMirrorXAxis, uint8_t* pbMirrorYAxis)
{
    const CAutoLock lock(m_csState);
    m_holder.CheckOwnerThread();
    // Either pointer may be null when the host wants only the other value.
    if (pbMirrorXAxis)
        *pbMirrorXAxis = m_bMirrorXAxis;
    if (pbMirrorYAxis)
        *pbMirrorYAxis = m_bMirrorYAxis;
    return kOk;
}

KvResult CVideoRenderer::OnDisplayChange()
{
    const CAutoLock lock(m_csState);
    return m_holder.OnDisplayChange();
}

KvResult CVideoRenderer::OnWindowPositionChange()
{
    const CAutoLock lock(m_csState);
    m_holder.CheckOwnerThread();
    m_trace("OnWindowPositionChange").Info(".");
    return m_holder.UpdateRenderRegion("OnWindowPositionChange", ClientArea(m_hWnd));
}

KvResult CVideoRenderer::SetRenderMethod(RenderMethod mode)
{
    const CAutoLock lock(m_csState);
    return m_holder.SetRenderMethod(mode);
}

KvResult CVideoRenderer::GetRenderMethod(RenderMethod* pmode)
{
    const CAutoLock lock(m_csState);
    return m_holder.GetRenderMethod(pmode);
}

KvResult CVideoRenderer::SetRenderThreadMethod(RenderThreadMethod method)
{
    const COperationTrace trace = m_trace("SetRenderThreadMethod");
    if (method > kRenderOnTaskWorker)
        return trace.Refuse("method = %d.", method);

    const CAutoLock lock(m_csState);
    m_holder.CheckOwnerThread();
    trace.Info(" method = %d.", method);
    if (method == m_threadMethod)
        return kOk;
    // The worker is obtained before the method changes, so on failure the old method stays in
    // force and its parked frame is untouched.
    if (method == kRenderOnTaskWorker && !PrepareTaskWorker())
        return kFailed;

    {
        const CAutoLock pendingLock(m_csPending);
        // Written under both locks, which lets readers hold just one of them.
        m_threadMethod = method;
        if (!m_pendingFrame.pFrame)
            return kOk;
        // A frame parked under the old method is passed on to the new one, since no further frame
        // may come to trigger it.
        RequestDrawing();
    }
    // From window paint to caller thread, for example, RequestDrawing did nothing, so the parked
    // frame is drawn here. That has to wait until the block above has ended, because
    // TakePendingFrame takes m_csPending itself.
    return method == kRenderOnCallerThread ? DoRender(TakePendingFrame()) : kOk;
}

bool CVideoRenderer::PrepareTaskWorker()
{
    // Once obtained, the worker is kept through later changes of method.
    if (m_pTaskWorker)
        return true;

    CSharedService<CTaskWorkerWrapper> service;
    if (!service.Rob(m_trace("SetRenderThreadMethod").Site()))
        return false;
    // Held only for the assignment, so producers do not wait while the service is being obtained.
    const CAutoLock lock(m_csPending);
    m_pTaskWorker = RefPtr(service->Object());
    return true;
}

KvResult CVideoRenderer::GetRenderThreadMethod(RenderThreadMethod* pmethod)
{
    const COperationTrace trace = m_trace("GetRenderThreadMethod");
    if (!pmethod)
        return trace.Refuse("pmethod is empty.");

    const CAutoLock lock(m_csState);
    m_holder.CheckOwnerThread();
    trace.Info(".");
    *pmethod = m_threadMethod;
    return kOk;
}

KvResult CVideoRenderer::GetFrameCount(uint32_t* pulCount)
{
    // The counter is atomic and needs no lock, so asking for it never waits for a draw.
    if (!pulCount)
        return m_trace("GetFrameCount").Refuse("pulCount is empty.");
    *pulCount = m_ulFrameCount;
    return kOk;
}

KvResult CVideoRenderer::Snapshot(BitmapHandle* phBitmap)
{
    const CAutoLock lock(m_csState);
    m_trace("Snapshot").Info(".");
    // Uses the last frame given to DoRender, not one that is still parked. The holder gets null
    // when there is none.
    return m_holder.Snapshot(m_lastFrame.pFrame ? &m_lastFrame.raw : nullptr, nullptr, phBitmap);
}

} // namespace vantu
