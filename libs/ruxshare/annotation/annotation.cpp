/*
 * Runs one drawing session at a time, either an overlay on a given window or a whiteboard. Open
 * makes an editor for the strokes and, on the window thread, a surface whose input comes in
 * through OnPointer and OnCharacter; GetScene gives the picture to draw. Input, remote data and
 * commands pass through Edit and Change, which hold m_cs and post a surface update.
 * OnDrawingChanged then queues data and messages for the sink on the event queue. create must come
 * before Open, and m_csOpening keeps new sessions and the two close calls from overlapping.
 */
#include "ruxshare/annotation/annotation.h"

#include "core/os/clock.h"
#include "core/os/windows/text.h"
#include "ruxshare/annotation/overlay.h"

namespace vantu::rux {
namespace {

constexpr int32_t kMaxSurfaceSide = 16384;
constexpr float kMinScale = 0.001f;
constexpr float kMaxScale = 1000.0f;

// Each side may be 1 to 16384, so 16384 by 1 passes and 0 by 1080 does not.
bool IsUsableSize(int32_t lWidth, int32_t lHeight)
{
    return lWidth > 0 && lHeight > 0 && lWidth <= kMaxSurfaceSide && lHeight <= kMaxSurfaceSide;
}

rux_color MakeColour(uint32_t r, uint32_t g, uint32_t b, float fAlpha)
{
    return {fAlpha, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

void SplitColour(const rux_color& colour, uint32_t* pr, uint32_t* pg, uint32_t* pb)
{
    *pr = colour.red;
    *pg = colour.green;
    *pb = colour.blue;
}

// ClearAll, ClearUser and ClearOthers all take the default and share one message.
ASAnnoMessage MessageFor(DrawingChange::Kind kind)
{
    switch (kind) {
    case DrawingChange::Kind::Add: return kAnnoMsgStrokeAdded;
    case DrawingChange::Kind::Remove: return kAnnoMsgStrokeRemoved;
    default: return kAnnoMsgCleared;
    }
}

} // namespace

CAnnotation::CAnnotation(ContextPtr pContext) : m_pContext(std::move(pContext))
{
    // The middle of the screen, three quarters of its size.
    const VantuSize screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // A 1920 by 1080 screen gives x 240, y 135, width 1440 and height 810.
    m_settings.rcWhiteboard = {screen.width / 8, screen.height / 8, screen.width * 3 / 4, screen.height * 3 / 4};
}

CAnnotation::~CAnnotation()
{
    Close();
}

ruxret CAnnotation::create()
{
    // The old value of the flag decides: a second create without a destroy in between fails and
    // changes nothing.
    return ResultOf(!std::exchange(m_bCreated, true));
}

ruxret CAnnotation::destroy()
{
    m_bCreated = false;
    Close();
    // Close queues the closing message, so the flush has to follow it.
    m_pContext->events.Flush();
    return rux_ok;
}

ruxret CAnnotation::new_annotation(const rux_annotation_param* pParam, uint32_t ulConfig)
{
    return Open(pParam, ulConfig, false);
}

ruxret CAnnotation::new_whiteboard(const rux_annotation_param* pParam, uint32_t ulConfig)
{
    return Open(pParam, ulConfig, true);
}

ruxret CAnnotation::close_annotation()
{
    {
        // Open sets m_bWhiteboard with both m_csOpening and m_cs held, so holding either one is
        // enough to read it.
        const CAutoLock lock(m_csOpening);
        if (!m_bWhiteboard)
            Close();
    }
    // Flushed after m_csOpening is released, so that a sink callback which opens or closes a
    // session can take that lock.
    m_pContext->events.Flush();
    return rux_ok;
}

ruxret CAnnotation::close_whiteboard()
{
    const CAutoLock lock(m_csOpening);
    if (m_bWhiteboard)
        Close();
    return rux_ok;
}

ruxret CAnnotation::Open(const rux_annotation_param* pParam, uint32_t ulConfig, bool bWhiteboard)
{
    if (!m_bCreated || !pParam || pParam->size != sizeof(*pParam) || !pParam->sink)
        return rux_error;
    if (bWhiteboard && !pParam->is_sharer)
        return rux_invalid_role;

    const CAutoLock lock(m_csOpening);
    // An open session ends first, while m_param still names its sink and user. Its closing message
    // is therefore queued before the opening message of the new one.
    Close();
    Change([&]() VANTU_REQUIRES(m_cs) {
        m_param = *pParam;
        // The caller's name pointer need not outlive this call; the copy in m_toolbox serves
        // instead.
        m_param.user_name = nullptr;
        m_bWhiteboard = bWhiteboard;
        m_toolbox.strUserName = pParam->user_name ? pParam->user_name : u"";
        m_reportedHistory = {};
        // Ids begin at the time, so that a user who comes back does not replace their own earlier strokes.
        m_editor.emplace(m_param.user_id, NowMs(), m_toolbox,
                         [this](const DrawingChange& change, bool bLocal)
                             VANTU_REQUIRES(m_cs) { OnDrawingChanged(change, bLocal); });
    });

    HWND hSurface = nullptr;
    // A window belongs to the thread that creates it, so m_pSurface is made, used and destroyed on
    // the window thread only. UpdateSurface is called directly because the update posted by Change
    // above may already have run, when there was no surface yet.
    m_pContext->windows.Invoke([&] {
        IOwner& owner = *this;
        if (bWhiteboard)
            m_pSurface = std::make_unique<CWhiteboard>(owner);
        else
            m_pSurface = std::make_unique<COverlay>(owner, *m_pContext);
        hSurface = m_pSurface->Handle();
        UpdateSurface();
    });
    // Without a window the editor must go too, or Edit would go on accepting changes that nothing
    // shows.
    if (!hSurface) {
        Close();
        return rux_error;
    }

    if (bWhiteboard)
        Notify(kAnnoMsgWhiteboardOpened, HandleToULong(hSurface), ulConfig);
    else
        Notify(kAnnoMsgOpened, m_param.user_id, ulConfig);
    return rux_ok;
}

// Does nothing, and sends no message, when no session is open. The editor goes first, under m_cs,
// so that Edit refuses input still arriving from the surface. The lock is released before Invoke
// because the window thread takes it in UpdateSurface; waiting for that thread with the lock held
// could deadlock.
void CAnnotation::Close()
{
    {
        const CAutoLock lock(m_cs);
        if (!m_editor)
            return;
        m_editor.reset();
    }
    m_pContext->windows.Invoke([this] { m_pSurface.reset(); });
    Notify(m_bWhiteboard ? kAnnoMsgWhiteboardClosed : kAnnoMsgClosed, m_param.user_id);
}

ruxret CAnnotation::save_snapshot_to_path(const char* szPath)
{
    // Stays empty when there is no surface, the path is null or the save gives no size; the call
    // then fails and no message is sent.
    std::optional<VantuSize> size;
    m_pContext->windows.Invoke([&] {
        if (m_pSurface && szPath)
            size = m_pSurface->SaveSnapshot(ToUtf16(szPath).c_str());
    });
    if (size)
        Notify(kAnnoMsgSnapshotSaved, size->width, size->height);
    return ResultOf(size.has_value());
}

ruxret CAnnotation::set_anno_window(rux_window hWindow, rux_rect frame, float fScale, rux_point offset)
{
    if (!IsWindow(hWindow))
        return rux_error;
    // A view with no room for its picture has none for the overlay either.
    const bool bUsable = IsUsableSize(frame.width, frame.height) && fScale >= kMinScale && fScale <= kMaxScale;
    // An unusable view is still stored, as an empty viewport, although the call returns rux_error.
    // A frame of 1280 by 720 with scale 1.5 is kept as given; with scale 0 it is not, nor with
    // NaN, which fails the comparison.
    const Viewport viewport = bUsable ? Viewport{{frame.width, frame.height}, fScale, offset} : Viewport{};
    Change([&]() VANTU_REQUIRES(m_cs) {
        m_settings.placement = CSurface::Placement{hWindow, {frame.x, frame.y}, viewport};
    });
    return ResultOf(bUsable);
}

ruxret CAnnotation::set_tool(uint32_t ulTool)
{
    if (ulTool > kAnnoToolLast)
        return rux_error;
    Change([&]() VANTU_REQUIRES(m_cs) {
        // Choosing the current tool again must not interrupt a stroke in progress, so it neither
        // puts the tool down nor sends a message.
        if (ulTool == m_toolbox.ulTool)
            return;
        // The old tool is put down while m_toolbox still names it.
        if (m_editor)
            m_editor->PutToolDown();
        m_toolbox.ulTool = ulTool;
        Notify(kAnnoMsgToolChanged, ulTool);
    });
    m_pContext->windows.Flush(); // The very next click already goes to the new tool.
    return rux_ok;
}

ruxret CAnnotation::get_tool(uint32_t* pulTool)
{
    if (!pulTool)
        return rux_error;
    const CAutoLock lock(m_cs);
    *pulTool = m_toolbox.ulTool;
    return rux_ok;
}

ruxret CAnnotation::get_tool_state(uint32_t ulTool, uint32_t* pulState)
{
    if (ulTool > kAnnoToolLast || !pulState)
        return rux_error;
    const CAutoLock lock(m_cs);
    // Nothing is available without a session. Within one, only the current tool can be selected or
    // drawing.
    if (!m_editor)
        *pulState = kAnnoToolUnavailable;
    else if (ulTool != m_toolbox.ulTool)
        *pulState = kAnnoToolAvailable;
    else
        *pulState = m_editor->IsBusy() ? kAnnoToolDrawing : kAnnoToolSelected;
    return rux_ok;
}

ruxret CAnnotation::set_tool_format(uint32_t ulTool, const rux_line_style* pLine, const rux_fill_style* pFill,
                                    const rux_text_style* pText, const rux_tool_data* pData)
{
    // The limit on ulTool also guards the index into formats.
    if (ulTool > kAnnoToolLast || !pLine || !pFill || !pText || !pData)
        return rux_error;
    const CAutoLock lock(m_cs);
    m_toolbox.formats[ulTool] = {*pLine, *pFill, *pText, *pData};
    return rux_ok;
}

ruxret CAnnotation::get_tool_format(uint32_t ulTool, rux_line_style* pLine, rux_fill_style* pFill,
                                    rux_text_style* pText, rux_tool_data* pData)
{
    if (ulTool > kAnnoToolLast || !pLine || !pFill || !pText || !pData)
        return rux_error;
    const CAutoLock lock(m_cs);
    const ToolFormat& format = m_toolbox.formats[ulTool];
    *pLine = format.line;
    *pFill = format.fill;
    *pText = format.text;
    *pData = format.data;
    return rux_ok;
}

// The result points into m_toolbox, so the caller must hold m_cs for as long as it uses it. Null
// means an unknown slot.
rux_color* CAnnotation::ColourOfTool(uint32_t ulSlot)
{
    ToolFormat& format = m_toolbox.formats[m_toolbox.ulTool];
    switch (ulSlot) {
    case rux_color_line: return &format.line.color;
    case rux_color_fill: return &format.fill.color;
    case rux_color_text: return &format.text.color;
    default: return nullptr;
    }
}

ruxret CAnnotation::set_color(uint32_t ulSlot, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    const CAutoLock lock(m_cs);
    rux_color* const pColour = ColourOfTool(ulSlot);
    // Alpha is stored as a fraction: 255 becomes 1.0 and 51 becomes 0.2.
    if (pColour)
        *pColour = MakeColour(r, g, b, static_cast<float>(a) / UINT8_MAX);
    return ResultOf(pColour != nullptr);
}

ruxret CAnnotation::get_color(uint32_t ulSlot, uint32_t* pr, uint32_t* pg, uint32_t* pb, uint32_t* pa)
{
    const CAutoLock lock(m_cs);
    const rux_color* const pColour = ColourOfTool(ulSlot);
    if (!pColour || !pr || !pg || !pb || !pa)
        return rux_error;
    // The alpha fraction goes back to eight bits through ToArgb, whose top byte holds it.
    SplitColour(*pColour, pr, pg, pb);
    *pa = ToArgb(*pColour) >> 24;
    return rux_ok;
}

ruxret CAnnotation::set_disable_anno_touch(uint32_t bDisable)
{
    return Change([&]() VANTU_REQUIRES(m_cs) { m_settings.bTouchDisabled = bDisable != 0; });
}

ruxret CAnnotation::set_wb_window_frame(int32_t x, int32_t y, int32_t lWidth, int32_t lHeight)
{
    if (!IsUsableSize(lWidth, lHeight))
        return rux_error;
    return Change([&]() VANTU_REQUIRES(m_cs) { m_settings.rcWhiteboard = {x, y, lWidth, lHeight}; });
}

ruxret CAnnotation::set_user_name(const char* szName)
{
    if (!szName)
        return rux_error;
    const std::wstring strName = ToUtf16(szName);
    return Change([&]() VANTU_REQUIRES(m_cs) { m_toolbox.strUserName.assign(strName.begin(), strName.end()); });
}

ruxret CAnnotation::draw(const void* pData, uint32_t ulLen)
{
    // Null or unreadable data gives rux_error, and so does a readable change when Edit finds no
    // session.
    const std::optional<DrawingChange> change =
        pData ? ReadDrawingChange({static_cast<const uint8_t*>(pData), ulLen}) : std::nullopt;
    return change ? Edit([&](CEditor& editor) VANTU_REQUIRES(m_cs) { editor.ApplyRemote(*change); }) : rux_error;
}

ruxret CAnnotation::undo()
{
    return Edit(&CEditor::Undo);
}

ruxret CAnnotation::redo()
{
    return Edit(&CEditor::Redo);
}

ruxret CAnnotation::clear_all()
{
    return Edit([this](CEditor& editor)
                    VANTU_REQUIRES(m_cs) { editor.Clear(DrawingChange::Kind::ClearAll, m_param.user_id); });
}

ruxret CAnnotation::clear_by_id(uint32_t ulUserId)
{
    return Edit([=](CEditor& editor) VANTU_REQUIRES(m_cs) { editor.Clear(DrawingChange::Kind::ClearUser, ulUserId); });
}

ruxret CAnnotation::clear_except_id(uint32_t ulUserId)
{
    return Edit([=](CEditor& editor)
                    VANTU_REQUIRES(m_cs) { editor.Clear(DrawingChange::Kind::ClearOthers, ulUserId); });
}

ruxret CAnnotation::set_canvas_color(uint32_t r, uint32_t g, uint32_t b, float fAlpha)
{
    // Stored even without a session, but only a whiteboard shows it; GetScene gives an overlay 0
    // instead.
    return Change([&]() VANTU_REQUIRES(m_cs) { m_canvas = MakeColour(r, g, b, fAlpha); });
}

ruxret CAnnotation::get_canvas_color(uint32_t* pr, uint32_t* pg, uint32_t* pb, float* pfAlpha)
{
    if (!pr || !pg || !pb || !pfAlpha)
        return rux_error;
    const CAutoLock lock(m_cs);
    SplitColour(m_canvas, pr, pg, pb);
    *pfAlpha = m_canvas.alpha;
    return rux_ok;
}

ruxret CAnnotation::get_version(uint32_t* pulVersion)
{
    if (pulVersion)
        *pulVersion = kAnnotationVersion;
    return ResultOf(pulVersion != nullptr);
}

ruxret CAnnotation::set_remote_version(uint32_t ulVersion)
{
    const CAutoLock lock(m_cs);
    // OnDrawingChanged sends local changes out only if this is at least kAnnotationVersion.
    m_ulRemoteVersion = ulVersion;
    return rux_ok;
}

Scene CAnnotation::GetScene() const
{
    // One lock covers background, strokes and draft, so they belong to the same moment. A
    // background of 0 is fully transparent.
    const CAutoLock lock(m_cs);
    if (!m_editor)
        return {};
    return {m_bWhiteboard ? ToArgb(m_canvas) : 0, m_editor->Strokes(), m_editor->Draft()};
}

void CAnnotation::OnPointer(CSurface::PointerAction action, const VantuPoint& point)
{
    Edit([&](CEditor& editor) VANTU_REQUIRES(m_cs) {
        if (action == CSurface::PointerAction::Press)
            return editor.Press(point);
        // A release is first treated as a drag, so that the stroke reaches the point where the
        // button came up.
        editor.Drag(point);
        if (action == CSurface::PointerAction::Release)
            editor.Release();
    });
}

void CAnnotation::OnCharacter(char16_t character)
{
    Edit([=](CEditor& editor) VANTU_REQUIRES(m_cs) { editor.Type(character); });
}

// Runs the change under m_cs and lets at most one surface update wait: ten changes made before the
// window thread gets to it cause one update. The flag takes the result of Post, so the next change
// tries again after a refused post. Without an editor nothing is posted, and the stored settings
// reach the surface when a session opens.
ruxret CAnnotation::Change(const std::function<void()>& change)
{
    const CAutoLock lock(m_cs);
    change();
    if (m_editor && !m_bUpdatePosted)
        m_bUpdatePosted = m_pContext->windows.Post([this] { UpdateSurface(); });
    return rux_ok;
}

ruxret CAnnotation::Edit(const std::function<void(CEditor&)>& edit)
{
    // Held across the test and the edit, so that Close cannot remove the editor between them.
    // Change takes m_cs again on the same thread, so the lock has to be recursive.
    const CAutoLock lock(m_cs);
    return m_editor ? Change([&]() VANTU_REQUIRES(m_cs) { edit(*m_editor); }) : rux_error;
}

void CAnnotation::UpdateSurface()
{
    CSurface::Settings settings;
    {
        const CAutoLock lock(m_cs);
        // Cleared in the same locked section that copies the settings: an earlier change is in the
        // copy, and a later one posts a new update.
        m_bUpdatePosted = false;
        settings = m_settings;
        settings.bHasTool = m_toolbox.ulTool != kAnnoToolNone;
        settings.bTyping = m_editor && m_editor->IsTyping();
    }
    // An update posted before Close may run after it, when the surface is gone.
    if (m_pSurface)
        m_pSurface->Update(settings);
}

void CAnnotation::OnDrawingChanged(const DrawingChange& change, bool bLocal)
{
    // Remote changes are not sent on, which would echo them. The data is written now, under m_cs,
    // and the event owns it, so later edits do not alter it.
    if (bLocal && m_ulRemoteVersion >= kAnnotationVersion) {
        // After Stop nobody is left to hear of it.
        (void)m_pContext->events.Post([param = m_param, data = WriteDrawingChange(change)] {
            param.sink->on_annotation_data(data.data(), static_cast<uint32_t>(data.size()), param.user_id,
                                           param.sharer_id);
        });
    }
    Notify(MessageFor(change.kind), change.ulUserId, static_cast<uint32_t>(m_editor->Strokes().size()));

    // Reported only when the pair differs from the last one: going from (false, false) to (true,
    // false) sends 1 and 0, and a further stroke that leaves it so sends nothing.
    const std::pair history(m_editor->CanUndo(), m_editor->CanRedo());
    if (std::exchange(m_reportedHistory, history) != history)
        Notify(kAnnoMsgHistoryChanged, history.first, history.second);
}

void CAnnotation::Notify(ASAnnoMessage msg, uint32_t ulValue1, uint32_t ulValue2) const
{
    // There is no sink before the first Open. Each event carries its own copy of m_param, so a
    // message from one session still goes to that session's sink after another has opened.
    if (!m_param.sink)
        return;
    // After Stop nobody is left to hear of it.
    (void)m_pContext->events.Post([param = m_param, msg, ulValue1, ulValue2] {
        param.sink->on_annotation_msg(msg, ulValue1, ulValue2, param.user_id);
    });
}

} // namespace vantu::rux
