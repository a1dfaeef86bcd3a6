// The commands. Each Post_ runs on the caller's thread, and the body that it queues on the worker.
#include "core/frames/frame_check.h"
#include "core/os/event.h"
#include "render/wall/wall_worker.h"

#include <string_view>

namespace vantu {
namespace {

// The kinds marked with this set one whole value of one window, so the newest command alone gives
// the same end state. The picture kinds stay unmarked: their commands differ by ulId, while ICmd
// is given just the kind and idWnd.
constexpr bool kCoalesced = true;
constexpr std::string_view kKindPrefix = "CCmd_";

constexpr CmdKind kCreateWnd{"CCmd_CreateWnd"};
constexpr CmdKind kDestoryWnd{"CCmd_DestoryWnd"};
constexpr CmdKind kMoveWnd{"CCmd_MoveWnd", kCoalesced};
constexpr CmdKind kShowWnd{"CCmd_ShowWnd", kCoalesced};
constexpr CmdKind kSetBgClr{"CCmd_SetBgClr", kCoalesced};
constexpr CmdKind kClearVideo{"CCmd_ClearVideo", kCoalesced};
constexpr CmdKind kSetAspectRatio{"CCmd_SetAspectRatio", kCoalesced};
constexpr CmdKind kSetMirror{"CCmd_SetMirror", kCoalesced};
constexpr CmdKind kSetFrame{"CCmd_SetFrame", kCoalesced};
constexpr CmdKind kSetBool{"CCmd_SetBool"};

// By PictureLayer.
constexpr CmdKind kAddPic[] = {{"CCmd_AddBgPic"}, {"CCmd_AddFgPic"}};
constexpr CmdKind kSetPic[] = {{"CCmd_SetBgPic"}, {"CCmd_SetFgPic"}};
constexpr CmdKind kDelPic[] = {{"CCmd_DelBgPic"}, {"CCmd_DelFgPic"}};

// By WallPause.
constexpr const char* kPauseNames[] = {"WndMoving", "CtxRepairing", "WinDisplayChange"};

template <class Body>
class CPostedCmd final : public ICmd
{
public:
    CPostedCmd(const CmdKind& kind, WndId idWnd, Body body) : ICmd(kind, idWnd), m_body(std::move(body)) {}

    void OnCmd() override { m_body(); }
    void Dispose() override { delete this; }

private:
    Body m_body;
};

// Sets a flag for a caller that waits. It lives on that caller's stack, which may be gone as soon as it is disposed of.
class CCmd_SetBool2 final : public ICmd
{
public:
    explicit CCmd_SetBool2(bool& bFlag) : ICmd(kSetBool, nullptr), m_bFlag(bFlag) {}

    void OnCmd() override { m_bFlag = true; }
    // The caller is woken here and not in OnCmd, because the command must outlive its last use by
    // the queue. Woken earlier, the caller could leave Send_Begin and take the command off the
    // stack with Dispose still to be called on it.
    void Dispose() override { m_done.Set(); }
    void Wait() { (void)m_done.Wait(); } // It waits for ever, so it cannot time out.

private:
    bool& m_bFlag;
    CEvent m_done;
};

} // namespace

template <class Body>
void CWallWorker::Post(const CmdKind& kind, WndId idWnd, Body body)
{
    // The command lives on the heap until Dispose deletes it. When the allocation gives null,
    // nothing is queued and the change does not take place.
    if (ICmd* pCmd = new (std::nothrow) CPostedCmd<Body>(kind, idWnd, std::move(body)))
        m_queue.Post(*pCmd);
}

template <class Change>
void CWallWorker::PostToWnd(const CmdKind& kind, WndId idWnd, Change change)
{
    // The id is looked up when the command runs, because only the worker may read m_tree and an
    // earlier command may create or destroy the window in the meantime. The kind is captured by
    // reference, so it has to be a constant like those above and not a local.
    Post(kind, idWnd, [this, &kind, idWnd, change = std::move(change)] {
        if (CInnerWnd* pWnd = m_tree.Find(idWnd))
            change(*pWnd);
        else
            TraceSite{m_trace.pObject, kind.szName, "OnCmd"}.Error("idWnd not found! idWnd = %p", idWnd);
    });
}

COperationTrace CWallWorker::TraceOfPost(const CmdKind& kind) const
{
    // Cuts the 5 characters of the prefix, so "CCmd_MoveWnd" is traced as "MoveWnd". A kind passed
    // here must therefore have a name that starts with kKindPrefix.
    return m_trace("Post_", kind.szName + kKindPrefix.size());
}

bool& CWallWorker::FlagOf(WallPause pause)
{
    return pause == WallPause::kWndMoving      ? m_bWndMoving
           : pause == WallPause::kCtxRepairing ? m_bCtxRepairing
                                               : m_bWinDisplayChanging;
}

void CWallWorker::Send_Begin(WallPause pause)
{
    m_trace("Send_Begin", kPauseNames[size_t(pause)]).Info(".");
    // FlagOf merely forms a reference on this thread; the worker does the writing. The command can
    // live on this stack because Wait holds the caller until disposal. Called on the worker
    // itself, this would wait for a command that only the worker can run.
    CCmd_SetBool2 cmd(FlagOf(pause));
    m_queue.Post(cmd);
    cmd.Wait();
}

void CWallWorker::Post_End(WallPause pause)
{
    m_trace("Post_End", kPauseNames[size_t(pause)]).Info(".");
    // Returns at once; the flag drops when the worker runs the command. A pause is a flag and not
    // a count, so one end undoes several begins of the same kind. With kWndMoving and
    // kCtxRepairing both begun, ending the first still leaves CanRender false.
    Post(kSetBool, nullptr, [this, pause] { FlagOf(pause) = false; });
}

void CWallWorker::Post_CreateWnd(WndId idParent, WndId idWnd, const VantuRect& rect)
{
    TraceOfPost(kCreateWnd)
        .Info(", idParent = %p,idWnd = %p,(%d,%d,%d,%d)", idParent, idWnd, rect.x, rect.y, rect.width, rect.height);
    // Goes through Post and not PostToWnd, which would look for a window that does not exist yet.
    Post(kCreateWnd, idWnd, [=, this] { m_tree.CreateWnd(idParent, idWnd, rect); });
}

void CWallWorker::Post_DestoryWnd(WndId idWnd)
{
    TraceOfPost(kDestoryWnd).Info(", idWnd = %p", idWnd);
    PostToWnd(kDestoryWnd, idWnd, [=, this](CInnerWnd& wnd) { m_tree.DestroyWnd(wnd, idWnd); });
}

void CWallWorker::Post_MoveWnd(WndId idWnd, const VantuRect& rect)
{
    TraceOfPost(kMoveWnd).Info(", idWnd = %p,(%d,%d,%d,%d)", idWnd, rect.x, rect.y, rect.width, rect.height);
    // [=] copies the rectangle itself, so the caller's may be gone when the command runs.
    PostToWnd(kMoveWnd, idWnd, [=](CInnerWnd& wnd) { wnd.Move(rect); });
}

void CWallWorker::Post_ShowWnd(WndId idWnd, bool bVisible)
{
    TraceOfPost(kShowWnd).Info(", idWnd = %p,bVisible = %d", idWnd, bVisible);
    PostToWnd(kShowWnd, idWnd, [=](CInnerWnd& wnd) { wnd.Show(bVisible); });
}

void CWallWorker::Post_SetBgClr(WndId idWnd, const VantuColor& color)
{
    TraceOfPost(kSetBgClr).Info(", idWnd = %p,(%d,%d,%d,%d)", idWnd, color.red, color.green, color.blue, color.alpha);
    PostToWnd(kSetBgClr, idWnd, [=](CInnerWnd& wnd) { wnd.SetBackgroundColor(color); });
}

void CWallWorker::Post_AddPic(WndId idWnd, PictureLayer layer, uint32_t ulId, const RenderPicDesc& desc,
                              PicturePixels pixels)
{
    const CmdKind& kind = kAddPic[size_t(layer)];
    TraceOfPost(kind).Info(", idWnd = %p,ulId = %d", idWnd, ulId);
    PostToWnd(kind, idWnd, [=, pixels = std::move(pixels)](CInnerWnd& wnd) {
        // An id already in use on this layer gets the new picture in place of its old one.
        wnd.Pictures(layer).insert_or_assign(ulId, CInnerPic(desc, pixels));
    });
}

void CWallWorker::Post_SetPic(WndId idWnd, PictureLayer layer, uint32_t ulId, const RenderPicDesc& desc)
{
    const CmdKind& kind = kSetPic[size_t(layer)];
    TraceOfPost(kind).Info(", idWnd = %p,ulId = %d", idWnd, ulId);
    PostToWnd(kind, idWnd, [=](CInnerWnd& wnd) {
        CInnerWnd::PictureMap& pictures = wnd.Pictures(layer);
        // An unknown ulId is passed over without a trace, unlike an unknown idWnd.
        if (const auto found = pictures.find(ulId); found != pictures.end())
            found->second.SetDesc(desc);
    });
}

void CWallWorker::Post_DelPic(WndId idWnd, PictureLayer layer, uint32_t ulId)
{
    const CmdKind& kind = kDelPic[size_t(layer)];
    TraceOfPost(kind).Info(", idWnd = %p,ulId = %d", idWnd, ulId);
    PostToWnd(kind, idWnd, [=](CInnerWnd& wnd) { wnd.Pictures(layer).erase(ulId); });
}

void CWallWorker::Post_ClearVideo(WndId idWnd)
{
    TraceOfPost(kClearVideo).Info(", idWnd = %p", idWnd);
    PostToWnd(kClearVideo, idWnd, [](CInnerWnd& wnd) { wnd.SetFrame(nullptr, {}); });
}

void CWallWorker::Post_SetAspectRatio(WndId idWnd, RenderAspectRatioMode mode)
{
    TraceOfPost(kSetAspectRatio).Info(", idWnd = %p,mode = %d", idWnd, mode);
    PostToWnd(kSetAspectRatio, idWnd, [=](CInnerWnd& wnd) { wnd.SetAspectRatio(mode); });
}

void CWallWorker::Post_SetMirror(WndId idWnd, Mirroring mirroring)
{
    TraceOfPost(kSetMirror)
        .Info(", idWnd = %p,bMirrorXAxis = %d,bMirrorYAxis = %d", idWnd, mirroring.bXAxis, mirroring.bYAxis);
    PostToWnd(kSetMirror, idWnd, [=](CInnerWnd& wnd) { wnd.SetMirroring(mirroring); });
}

void CWallWorker::Post_SetFrame(WndId idWnd, IVideoFrame* pFrame, const VideoFrameExtraInfo* pExtra)
{
    TraceOfPost(kSetFrame).Info(", idWnd = %p,pFrame = %p", idWnd, static_cast<void*>(pFrame));
    // pHeld keeps a reference to the frame from the post until the command is deleted. The extra
    // info becomes a value on the caller's thread, as pExtra need not outlive the call.
    PostToWnd(kSetFrame, idWnd,
              [pHeld = RefPtr(pFrame), extra = ExtraOrDefault(pExtra)](CInnerWnd& wnd) { wnd.SetFrame(pHeld, extra); });
}

} // namespace vantu
