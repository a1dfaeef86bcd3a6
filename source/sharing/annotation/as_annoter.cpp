/*
 * Carries annotation calls to the library's annotation object and the library's events back to the
 * caller's sink. Open creates the object on first use and starts an annotation or a whiteboard;
 * after that, most methods check and convert their arguments and go through Call, which holds the
 * lock m_cs around a single library call. The sink is kept in an atomic, so the callbacks need no
 * lock. Anno_Stop closes the annotation but keeps the object for the next start, and
 * UninitAnnotation destroys it. The viewing side shares this code, with the whiteboard methods
 * doing nothing there.
 */
#include "sharing/annotation/as_annoter.h"

#include "core/memory/aligned_mem.h"
#include "core/os/windows/text.h"
#include "sharing/annotation/tool_format.h"

#include <bit>
#include <optional>

namespace vantu {
namespace {

// Stands in for a null string in traces, since printing null through %s is undefined.
const char* OrEmpty(const char* szText)
{
    return szText ? szText : "";
}

// An unknown index gives no slot, and the callers then refuse the whole call. Tool types are
// treated differently: an unknown one is replaced by kAnnoToolNone and the call goes on.
std::optional<rux_color_slot> ColorSlot(const TraceSite& site, uint32_t idx)
{
    switch (idx) {
    case kAnnoColorLine: return rux_color_line;
    case kAnnoColorFill: return rux_color_fill;
    case kAnnoColorFont: return rux_color_text;
    default: site.Error("invalid argument. idx = %d.", idx); return std::nullopt;
    }
}

} // namespace

// The sharer keeps the class name that Site supplies; only the viewing side has it replaced.
TraceSite CASAnnoter::AnnoSite(const char* szOperation) const
{
    TraceSite site = Site(szOperation);
    if (!IsSharer())
        site.szClass = "CASAnnoter";
    return site;
}

bool CASAnnoter::Check(const TraceSite& site, const char* szCall, ruxret result) const
{
    if (result != rux_ok)
        site.Error("%s->%s failed! ruxret = %d.", ObjectName(), szCall, result);
    return result == rux_ok;
}

// The operation is a pointer to a member of rux_annotation. The && matters: CheckPresent traces a
// null object and stops the expression before it is dereferenced, so a call made before the first
// start fails instead of crashing. Arguments are taken by value, which is why results come back
// through pointers to the caller's locals.
template <class Operation, class... Args>
KvResult CASAnnoter::Call(const TraceSite& site, const char* szCall, Operation operation, Args... args)
{
    const CAutoLock lock(m_cs);
    return OkOrFailed(CheckPresent(site, ObjectName(), m_pruxanno.get()) &&
                      Check(site, szCall, (m_pruxanno.get()->*operation)(args...)));
}

bool CASAnnoter::CreateAnnoObject()
{
    const TraceSite site = AnnoSite("CreateAnnoObject");
    // An existing object counts as success, which lets a start after Anno_Stop, or a whiteboard
    // next to an annotation, use the same one. The sharer additionally traces it as an error.
    if (m_pruxanno) {
        if (IsSharer())
            site.Error("m_pruxanno already created!");
        return true;
    }

    RuxPtr<rux_annotation> pAnnotation = FetchAnnoObject(site);
    // The object is stored only once create() has succeeded. After a failure m_pruxanno stays
    // null, so the next start fetches a new object and tries again.
    if (pAnnotation && Check(site, "create()", pAnnotation->create()))
        m_pruxanno = std::move(pAnnotation);
    return m_pruxanno != nullptr;
}

void CASAnnoter::UninitAnnotation()
{
    RuxPtr<rux_annotation> pAnnotation;
    {
        const CAutoLock lock(m_cs);
        // Swapping under the lock makes every later Call find null and fail, while destroy()
        // itself runs outside the lock. The sink is cleared in between, so events raised during
        // destruction find no receiver.
        pAnnotation.swap(m_pruxanno);
    }
    m_pAnnoSink = nullptr;
    if (pAnnotation)
        pAnnotation->destroy();
}

// Callers fill in only the ids of param, which is a copy; the sharer flag, the name and the sink
// are added here for both kinds of opening. The lock is held throughout, from creating the object
// to the window update.
KvResult CASAnnoter::Open(const TraceSite& site, bool bWhiteboard, rux_annotation_param param, const char* szUserName,
                          uint32_t config, IASAnnoSink* pSink)
{
    const CAutoLock lock(m_cs);
    (void)CreateAnnoObject(); // CheckPresent below traces a failure
    if (!CheckPresent(site, ObjectName(), m_pruxanno.get()))
        return kFailed;
    // Set before the library opens anything, so that events raised while opening already reach the
    // new sink.
    m_pAnnoSink = pSink;

    CHeapMem name;
    // The first conversion only measures, the second writes into a buffer of exactly that size.
    // With the 2-byte wchar_t of Windows, 6 units need 12 bytes. If there is nothing to convert,
    // no buffer is allocated and the opening goes on.
    if (const int nUnits = Utf8ToUtf16(nullptr, 0, szUserName); nUnits > 0) {
        const auto ulBytes = static_cast<uint32_t>(nUnits * sizeof(wchar_t));
        if (!name.Allocate(ulBytes)) {
            site.Error("out of memory! wantsize = %u.", ulBytes);
            return kFailed;
        }
        Utf8ToUtf16(reinterpret_cast<wchar_t*>(name.Data()), nUnits, szUserName);
    }

    param.is_sharer = IsSharer();
    // The cast relies on wchar_t being 16 bits wide, as on Windows. The text belongs to the local
    // buffer, which lives until this method returns and so outlasts the library call.
    param.user_name = reinterpret_cast<const char16_t*>(name.Data());
    param.sink = this;
    // A whiteboard returns here; only a successfully opened annotation goes on to
    // UpdateAnnoWindow.
    if (bWhiteboard)
        return OkOrFailed(Check(site, "new_whiteboard()", m_pruxanno->new_whiteboard(&param, config)));
    if (!Check(site, "new_annotation()", m_pruxanno->new_annotation(&param, config)))
        return kFailed;
    UpdateAnnoWindow();
    return kOk;
}

KvResult CASAnnoter::Anno_Start(uint32_t ulUserid, uint32_t sharerUserId, const char* szUserName,
                                uint32_t ulUserNameLen, uint32_t config, IASAnnoSink* pSink)
{
    const TraceSite site = AnnoSite("Anno_Start");
    site.Info("ulUserid = %u,sharerUserId = %u,ulUserNameLen = %u,config = %u.", ulUserid, sharerUserId, ulUserNameLen,
              config);
    return Open(site, false, {.user_id = ulUserid, .sharer_id = sharerUserId}, szUserName, config, pSink);
}

KvResult CASAnnoter::Anno_Stop()
{
    const TraceSite site = AnnoSite("Anno_Stop");
    site.Info(".");
    rux_annotation* pAnnotation = nullptr;
    {
        // The lock covers only the reading of the pointer. Were it held while closing, a sink that
        // calls back into this object would wait for the lock while the closing waits for the
        // sink.
        const CAutoLock lock(m_cs);
        pAnnotation = m_pruxanno.get();
    }
    if (!CheckPresent(site, ObjectName(), pAnnotation))
        return kFailed;

    // This waits for the sink, which may be calling us, so that the last changes are not lost.
    const ruxret result = pAnnotation->close_annotation();
    // Cleared only after closing, so the last changes still find their receiver, and cleared even
    // when closing failed. The annotation object itself is kept.
    m_pAnnoSink = nullptr;
    return OkOrFailed(Check(site, "close_annotation", result));
}

KvResult CASAnnoter::Anno_SetUserName(const char* szUserName, uint32_t ulUserNameLen)
{
    const TraceSite site = AnnoSite("Anno_SetUserName");
    site.Info("ulUserNameLen = %u.", ulUserNameLen);
    // Only the pointer goes to the library, so the text has to end with a null; the length is
    // merely traced.
    return Call(site, "set_user_name", &rux_annotation::set_user_name, szUserName);
}

uint32_t CASAnnoter::ToolTypeVantuToAs(uint32_t ulType) const
{
    // Both sides use the same numbers up to kAnnoToolLast, so the conversion is just a range
    // check.
    if (ulType <= kAnnoToolLast)
        return ulType;
    AnnoSite("ToolTypeVantuToAs").Error("invalid argument. type = %d.", ulType);
    return kAnnoToolNone;
}

uint32_t CASAnnoter::ToolTypeAsToVantu(uint32_t ulType) const
{
    if (ulType <= kAnnoToolLast)
        return ulType;
    AnnoSite("ToolTypeAsToVantu").Error("unknown type = %d.", ulType);
    return kAnnoToolNone;
}

uint32_t CASAnnoter::ToolStateAsToVantu(uint32_t ulState) const
{
    if (ulState <= kAnnoToolDrawing)
        return ulState;
    AnnoSite("ToolStateAsToVantu").Error("unknown state = %d.", ulState);
    // An unknown state is reported as unavailable, so a caller does not take the tool for usable.
    return kAnnoToolUnavailable;
}

KvResult CASAnnoter::Anno_SetTool(uint32_t asat)
{
    const TraceSite site = AnnoSite("Anno_SetTool");
    site.Info("asat = %d.", asat);
    // An unknown tool does not fail the call: it is traced and kAnnoToolNone is set in its place.
    return Call(site, "set_tool", &rux_annotation::set_tool, ToolTypeVantuToAs(asat));
}

KvResult CASAnnoter::Anno_GetTool(uint32_t* pasat)
{
    const TraceSite site = AnnoSite("Anno_GetTool");
    site.Info(".");
    if (!pasat)
        return RefuseEmpty(site, "pasat");

    // The library writes to a local first, so the caller's variable changes only on success and
    // only receives a value from the known range.
    uint32_t ulTool = 0;
    const KvResult result = Call(site, "get_tool", &rux_annotation::get_tool, &ulTool);
    if (result == kOk)
        *pasat = ToolTypeAsToVantu(ulTool);
    return result;
}

KvResult CASAnnoter::Anno_GetToolState(uint32_t asat, uint32_t* pState)
{
    const TraceSite site = AnnoSite("Anno_GetToolState");
    site.Info("asat = %d.", asat);
    if (!pState)
        return RefuseEmpty(site, "state");

    uint32_t ulState = 0;
    const KvResult result =
        Call(site, "get_tool_state", &rux_annotation::get_tool_state, ToolTypeVantuToAs(asat), &ulState);
    if (result == kOk)
        *pState = ToolStateAsToVantu(ulState);
    return result;
}

KvResult CASAnnoter::Anno_SetColor(uint32_t idx, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const TraceSite site = AnnoSite("Anno_SetColor");
    const std::optional<rux_color_slot> slot = ColorSlot(site, idx);
    if (!slot)
        return kInvalidArgument;
    site.Info("idx = %d,rgba(%u,%u,%u,%u).", idx, r, g, b, a);
    return Call(site, "set_color", &rux_annotation::set_color, *slot, r, g, b, a);
}

KvResult CASAnnoter::Anno_GetColor(uint32_t idx, uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa)
{
    const TraceSite site = AnnoSite("Anno_GetColor");
    const std::optional<rux_color_slot> slot = ColorSlot(site, idx);
    if (!slot)
        return kInvalidArgument;
    // All four outputs are required here, whereas Anno_GetCanvasColor accepts null for any it is
    // not asked for.
    if (!pr || !pg || !pb || !pa) {
        site.Error("invalid argument. pr pg pb pa are empty.");
        return kInvalidArgument;
    }
    site.Info("idx = %d.", idx);

    // The library returns each component as 32 bits, so they are collected in locals and narrowed
    // to bytes afterwards.
    uint32_t r = 0, g = 0, b = 0, a = 0;
    const KvResult result = Call(site, "get_color", &rux_annotation::get_color, *slot, &r, &g, &b, &a);
    if (result == kOk) {
        *pr = static_cast<uint8_t>(r);
        *pg = static_cast<uint8_t>(g);
        *pb = static_cast<uint8_t>(b);
        *pa = static_cast<uint8_t>(a);
    }
    return result;
}

KvResult CASAnnoter::Anno_InputAnnoData(const void* pData, uint32_t ulDataLen)
{
    const TraceSite site = AnnoSite("Anno_InputAnnoData");
    site.Info("pData = %p,ulDataLen = %u.", pData, ulDataLen);
    return Call(site, "draw", &rux_annotation::draw, pData, ulDataLen);
}

KvResult CASAnnoter::Anno_Undo()
{
    const TraceSite site = AnnoSite("Anno_Undo");
    site.Info(".");
    return Call(site, "undo", &rux_annotation::undo);
}

KvResult CASAnnoter::Anno_Redo()
{
    const TraceSite site = AnnoSite("Anno_Redo");
    site.Info(".");
    return Call(site, "redo", &rux_annotation::redo);
}

KvResult CASAnnoter::Anno_ClearAll()
{
    const TraceSite site = AnnoSite("Anno_ClearAll");
    site.Info(".");
    return Call(site, "clear_all", &rux_annotation::clear_all);
}

KvResult CASAnnoter::Anno_ClearById(uint32_t ulUserid)
{
    const TraceSite site = AnnoSite("Anno_ClearById");
    site.Info("ulUserid = %u.", ulUserid);
    return Call(site, "clear_by_id", &rux_annotation::clear_by_id, ulUserid);
}

KvResult CASAnnoter::Anno_ClearExceptId(uint32_t ulUserid)
{
    const TraceSite site = AnnoSite("Anno_ClearExceptId");
    site.Info("ulUserid = %u.", ulUserid);
    return Call(site, "clear_except_id", &rux_annotation::clear_except_id, ulUserid);
}

KvResult CASAnnoter::Anno_SetWindow(WindowHandle hWnd, const VantuRect* pFrame, float fScale, const VantuPoint* pOffset)
{
    const TraceSite site = AnnoSite("Anno_SetWindow");
    // Checked before the trace, which already reads both structures. The refusal names the first
    // null one: with both null it says frame.
    if (!pFrame || !pOffset)
        return RefuseEmpty(site, pFrame ? "offset" : "frame");
    site.Info("window = 0x%x,frame = (%d,%d)(%d,%d),scale = %f,offset = (%d,%d).", TraceAddress(hWnd), pFrame->x,
              pFrame->y, pFrame->width, pFrame->height, fScale, pOffset->x, pOffset->y);
    return Call(site, "set_anno_window", &rux_annotation::set_anno_window, hWnd, *pFrame, fScale, *pOffset);
}

KvResult CASAnnoter::Anno_SetCanvasColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const TraceSite site = AnnoSite("Anno_SetCanvasColor");
    site.Info("rgba(%u,%u,%u,%u).", r, g, b, a);
    // The three colour components pass through as they are, but the library keeps the canvas alpha
    // as a float, so it is converted here and back again in Anno_GetCanvasColor. The alpha in
    // Anno_SetColor stays an integer.
    return Call(site, "set_canvas_color", &rux_annotation::set_canvas_color, r, g, b, AlphaToLibrary(a));
}

KvResult CASAnnoter::Anno_GetCanvasColor(uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa)
{
    const TraceSite site = AnnoSite("Anno_GetCanvasColor");
    site.Info(".");
    uint32_t r = 0, g = 0, b = 0;
    float fAlpha = 0;
    const KvResult result = Call(site, "get_canvas_color", &rux_annotation::get_canvas_color, &r, &g, &b, &fAlpha);
    if (result == kOk) {
        StoreIfWanted(pr, static_cast<uint8_t>(r));
        StoreIfWanted(pg, static_cast<uint8_t>(g));
        StoreIfWanted(pb, static_cast<uint8_t>(b));
        StoreIfWanted(pa, AlphaFromLibrary(fAlpha));
    }
    return result;
}

KvResult CASAnnoter::Anno_SetToolFormat(uint32_t asat, const ASAnnoToolData* pData, const ASAnnoToolFormat* pFmt)
{
    const TraceSite site = AnnoSite("Anno_SetToolFormat");
    site.Info("asat = %d.", asat);
    if (!pData || !pFmt)
        return RefuseEmpty(site, pData ? "fmt" : "data");

    const LibraryToolFormat format = ToolFormatToLibrary(site, *pFmt);
    // bit_cast copies the bytes unchanged and compiles only while both structures have the same
    // size, so a change to one of them shows up at build time. The fields must also keep the same
    // order, which the compiler does not check.
    const auto data = std::bit_cast<rux_tool_data>(*pData);
    TraceObj(kTraceInfo, site.pObject, "%s::Anno_SetToolFormat().....", site.szClass);
    return Call(site, "set_tool_format", &rux_annotation::set_tool_format, ToolTypeVantuToAs(asat), &format.line,
                &format.fill, &format.text, &data);
}

KvResult CASAnnoter::Anno_GetToolFormat(uint32_t asat, ASAnnoToolData* pData, ASAnnoToolFormat* pFmt)
{
    const TraceSite site = AnnoSite("Anno_GetToolFormat");
    site.Info("asat = %d.", asat);
    if (!pData || !pFmt)
        return RefuseEmpty(site, pData ? "fmt" : "data");

    // Format and data start zeroed and are copied out only on success; after a failure both of the
    // caller's structures are as they were.
    LibraryToolFormat format{};
    rux_tool_data data{};
    const KvResult result = Call(site, "get_tool_format", &rux_annotation::get_tool_format, ToolTypeVantuToAs(asat),
                                 &format.line, &format.fill, &format.text, &data);
    if (result == kOk) {
        ToolFormatFromLibrary(site, format, *pFmt);
        *pData = std::bit_cast<ASAnnoToolData>(data);
    }
    return result;
}

KvResult CASAnnoter::Anno_SetRemoteComposerVersion(uint32_t ulVersion)
{
    const TraceSite site = AnnoSite("Anno_SetRemoteComposerVersion");
    site.Info("ulVersion = %u.", ulVersion);
    return Call(site, "set_remote_version", &rux_annotation::set_remote_version, ulVersion);
}

KvResult CASAnnoter::Anno_GetVersion(uint32_t* pulVersion)
{
    const TraceSite site = AnnoSite("Anno_GetVersion");
    site.Info(".");
    return Call(site, "get_version", &rux_annotation::get_version, pulVersion);
}

KvResult CASAnnoter::Anno_NewWhiteboard(uint32_t ulUserid, const char* szUserName, uint32_t ulUserNameLen,
                                        uint32_t config, IASAnnoSink* pSink)
{
    const TraceSite site = AnnoSite("Anno_NewWhiteboard");
    site.Info("ulUserid = %u,ulUserNameLen = %u,config = %u.", ulUserid, ulUserNameLen, config);
    // On the viewing side this does nothing and reports kOk, as do the other whiteboard methods,
    // so shared callers need not ask which side they are on.
    return IsSharer() ? Open(site, true, {.user_id = ulUserid}, szUserName, config, pSink) : kOk;
}

KvResult CASAnnoter::Anno_CloseWhiteboard()
{
    const TraceSite site = AnnoSite("Anno_CloseWhiteboard");
    site.Info(".");
    return IsSharer() ? Call(site, "close_whiteboard", &rux_annotation::close_whiteboard) : kOk;
}

KvResult CASAnnoter::Anno_SaveSnapshotToPath(const char* szSavePath, uint32_t ulSavePathLen)
{
    const TraceSite site = AnnoSite("Anno_SaveSnapshotToPath");
    site.Info("szSavePath = %s,ulSavePathLen = %u.", OrEmpty(szSavePath), ulSavePathLen);
    return IsSharer() ? Call(site, "save_snapshot_to_path", &rux_annotation::save_snapshot_to_path, szSavePath) : kOk;
}

KvResult CASAnnoter::Anno_SetDisableAnnoTouch(uint8_t disableTouch)
{
    const TraceSite site = AnnoSite("Anno_SetDisableAnnoTouch");
    site.Info("disableTouch = %d.", disableTouch);
    return Call(site, "set_disable_anno_touch", &rux_annotation::set_disable_anno_touch, disableTouch);
}

KvResult CASAnnoter::Anno_SetWBWindowFrame(const VantuRect* pFrame)
{
    const TraceSite site = AnnoSite("Anno_SetWBWindowFrame");
    // The side is tested before the argument, so the viewing side answers kOk even for a null
    // frame.
    if (!IsSharer())
        return kOk;
    if (!pFrame)
        return RefuseEmpty(site, "frame");
    // The library takes four separate numbers here, unlike set_anno_window, which takes the
    // rectangle whole. The names bind by position, so they depend on the order of the fields in
    // VantuRect.
    const auto [x, y, width, height] = *pFrame;
    site.Info("frame = (%d,%d)(%d,%d).", x, y, width, height);
    return Call(site, "set_wb_window_frame", &rux_annotation::set_wb_window_frame, x, y, width, height);
}

ruxret CASAnnoter::on_annotation_data(const void* pData, uint32_t ulLen, uint32_t ulUserid, uint32_t)
{
    // The pointer is loaded once, so the test and the call use the same value even if Anno_Stop
    // clears the member in between. No lock is taken, because the library may raise this while
    // Call holds it on another thread.
    if (IASAnnoSink* const pSink = m_pAnnoSink)
        (void)pSink->OnAnnoData(kAnnoDataType, pData, ulLen, ulUserid); // the observer's answer is not looked at
    return rux_ok;
}

ruxret CASAnnoter::on_annotation_msg(uint32_t ulMsg, uint32_t ulValue1, uint32_t ulValue2, uint32_t)
{
    IASAnnoSink* const pSink = m_pAnnoSink;
    // Message numbers are passed on unchanged up to kAnnoMsgSnapshotSaved. A higher one is traced,
    // not forwarded, and without a sink everything is dropped silently. The library gets rux_ok in
    // each case.
    if (pSink && ulMsg <= kAnnoMsgSnapshotSaved)
        (void)pSink->OnAnnoMessage(ulMsg, ulValue1, ulValue2); // the observer's answer is not looked at
    else if (pSink)
        AnnoSite("on_annotation_msg").Error("unknown msg! msg = %d.", ulMsg);
    return rux_ok;
}

} // namespace vantu
