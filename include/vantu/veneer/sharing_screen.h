// The facades of the two ends of a share: its source and its view. Their events go to the engine's sink.
// vantu/veneer.h has the rules for all facades.
#pragma once

#include "vantu/sharing_capturer.h"
#include "vantu/sharing_view.h"
#include "vantu/veneer/handles.h"

namespace vantu {

// Runs the source end of a share, and hands its frames to one consumer or to the sink. A single
// ASCaptureHandle also addresses the control player, the annotations and the mirror server, which
// have no handles of their own, so they are all reached through the capture they belong to.
class ASCapture
{
public:
    // See IASCapturer, also for the flag.
    virtual KvResult CreateCapture(bool bFlag, ASCaptureHandle* phCapture) = 0;
    virtual KvResult DestroyCapture(ASCaptureHandle hCapture) = 0;
    virtual KvResult Share(ASCaptureHandle hCapture, const ASShareInfo* pInfo) = 0;
    // bPaused makes the paused state part of starting, so a caller who wants to begin paused need
    // not call Pause after Start and risk frames in between. Resume then lets it run.
    // ulFramePerSec is a whole number, and SetFrameRate changes it later: 15 means a frame about
    // every 67 ms.
    virtual KvResult Start(ASCaptureHandle hCapture, uint32_t ulUserid, uint32_t ulFramePerSec, bool bPaused) = 0;
    virtual KvResult Stop(ASCaptureHandle hCapture) = 0;
    virtual KvResult Pause(ASCaptureHandle hCapture) = 0;
    // Not a plain mirror of Pause: the caller states here whether the capture continues with the
    // active window only, so the choice has to be made at each Resume.
    virtual KvResult Resume(ASCaptureHandle hCapture, bool active_win_only) = 0;
    // A second pair beside Pause and Resume. Undo PauseSupply with ResumeSupply, not with Resume,
    // which takes another argument and belongs to the other pair.
    virtual KvResult PauseSupply(ASCaptureHandle hCapture) = 0;
    virtual KvResult ResumeSupply(ASCaptureHandle hCapture) = 0;
    virtual KvResult SetFrameRate(ASCaptureHandle hCapture, uint32_t ulFramePerSec) = 0;
    // One operation for both directions, chosen by bValue. There is no separate call to end the
    // suspension.
    virtual KvResult Suspend(ASCaptureHandle hCapture, uint8_t bValue) = 0;
    virtual KvResult SetVideoCapture(ASCaptureHandle hCapture, uint8_t bSet) = 0;
    virtual KvResult EnableFilter(ASCaptureHandle hCapture, uint8_t bEnable) = 0;
    virtual KvResult EnableBorder(ASCaptureHandle hCapture, uint8_t bEnable) = 0;
    // obj has no type, so the compiler cannot check that it fits mode and type. The three
    // arguments have to be chosen together.
    virtual KvResult SetFilterObject(ASCaptureHandle hCapture, uint32_t mode, uint32_t type, void* obj) = 0;

    // See IASCapturer_ExternalSource.
    virtual KvResult FeedASData_I420(ASCaptureHandle hCapture, const uint8_t* pData, uint32_t ulDataLen,
                                     const ASSize* pSize, const ASRgn* prgnValid) = 0;
    // Four bytes a pixel, so a packed 1920 x 1080 picture has rows of 7680 bytes and 8,294,400
    // bytes in all. The I420 form has no stride argument, while the RGB forms take one, for rows
    // that are padded.
    virtual KvResult FeedASData_RGBA8888(ASCaptureHandle hCapture, const uint8_t* pData, uint32_t ulDataLen,
                                         int32_t lStride, const ASSize* pSize, const ASRgn* prgnValid) = 0;
    // Two bytes a pixel, five bits for red, six for green and five for blue, with no alpha. A
    // packed row of 1920 pixels is 3840 bytes.
    virtual KvResult FeedASData_RGB565(ASCaptureHandle hCapture, const uint8_t* pData, uint32_t ulDataLen,
                                       int32_t lStride, const ASSize* pSize, const ASRgn* prgnValid) = 0;
    // Four bits for each of the four channels, again two bytes a pixel. The data length is
    // therefore the same as for RGB565 and cannot reveal a mix-up between the two; it would show
    // as wrong colours.
    virtual KvResult FeedASData_RGBA4444(ASCaptureHandle hCapture, const uint8_t* pData, uint32_t ulDataLen,
                                         int32_t lStride, const ASSize* pSize, const ASRgn* prgnValid) = 0;
    // The same size as RGBA8888 with red and blue exchanged. Calling the wrong one of the two
    // compiles and swaps those colours in the picture.
    virtual KvResult FeedASData_BGRA8888(ASCaptureHandle hCapture, const uint8_t* pData, uint32_t ulDataLen,
                                         int32_t lStride, const ASSize* pSize, const ASRgn* prgnValid) = 0;

    // See IASControlPlayer.
    virtual KvResult CreateControlPlayer(ASCaptureHandle hCapture) = 0;
    // Takes the capture's handle, as CreateControlPlayer returns none. StartControlPlayer and
    // StopControlPlayer belong between the two.
    virtual KvResult DestroyControlPlayer(ASCaptureHandle hCapture) = 0;
    virtual KvResult StartControlPlayer(ASCaptureHandle hCapture) = 0;
    virtual KvResult StopControlPlayer(ASCaptureHandle hCapture) = 0;
    // ulDataLen is in bytes, since a void pointer carries no element size.
    virtual KvResult PlaybackControlData(ASCaptureHandle hCapture, const void* pData, uint32_t ulDataLen) = 0;

    // See IASAnnoter.
    virtual KvResult Anno_Start(ASCaptureHandle hCapture, uint32_t ulUserid, uint32_t sharerUserId,
                                const char* szUserName, uint32_t ulUserNameLen, uint32_t config) = 0;
    // The annotation operations here appear with the same names and arguments in ASView, apart
    // from the handle. The whiteboard operations and the snapshot to a path exist for a capture
    // only. A change to a shared operation has to be made in both classes.
    virtual KvResult Anno_Stop(ASCaptureHandle hCapture) = 0;
    // The length travels with the text, as in Anno_Start. Recompute it whenever the name changes,
    // or the two disagree.
    virtual KvResult Anno_SetUserName(ASCaptureHandle hCapture, const char* szUserName, uint32_t ulUserNameLen) = 0;
    virtual KvResult Anno_SetTool(ASCaptureHandle hCapture, uint32_t asat) = 0;
    virtual KvResult Anno_GetTool(ASCaptureHandle hCapture, uint32_t* pasat) = 0;
    // asat is an input here and selects the tool being asked about; in Anno_GetTool the tool is
    // the output.
    virtual KvResult Anno_GetToolState(ASCaptureHandle hCapture, uint32_t asat, uint32_t* pState) = 0;
    // The channels are whole bytes from 0 to 255 in the order red, green, blue, alpha. Values
    // outside are cut to eight bits, so 256 becomes 0, and a colour held as a fraction must be
    // scaled first: 1.0 would arrive as 1, almost black.
    virtual KvResult Anno_SetColor(ASCaptureHandle hCapture, uint32_t idx, uint8_t r, uint8_t g, uint8_t b,
                                   uint8_t a) = 0;
    virtual KvResult Anno_GetColor(ASCaptureHandle hCapture, uint32_t idx, uint8_t* pr, uint8_t* pg, uint8_t* pb,
                                   uint8_t* pa) = 0;
    virtual KvResult Anno_InputAnnoData(ASCaptureHandle hCapture, const void* pData, uint32_t ulDataLen) = 0;
    virtual KvResult Anno_Undo(ASCaptureHandle hCapture) = 0;
    virtual KvResult Anno_Redo(ASCaptureHandle hCapture) = 0;
    virtual KvResult Anno_ClearAll(ASCaptureHandle hCapture) = 0;
    virtual KvResult Anno_ClearById(ASCaptureHandle hCapture, uint32_t ulUserid) = 0;
    // The complement of Anno_ClearById. With drawings by users 1, 2 and 3, ClearById with 2 is for
    // those of user 2, and ClearExceptId with 2 is for those of users 1 and 3. The argument lists
    // are identical, so a mistaken choice compiles.
    virtual KvResult Anno_ClearExceptId(ASCaptureHandle hCapture, uint32_t ulUserid) = 0;
    virtual KvResult Anno_SetWindow(ASCaptureHandle hCapture, WindowHandle hWnd, const VantuRect* pFrame, float fScale,
                                    const VantuPoint* pOffset) = 0;
    virtual KvResult Anno_SetCanvasColor(ASCaptureHandle hCapture, uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
    virtual KvResult Anno_GetCanvasColor(ASCaptureHandle hCapture, uint8_t* pr, uint8_t* pg, uint8_t* pb,
                                         uint8_t* pa) = 0;
    // The tool data and its format are both inputs here, hence const. Anno_GetToolFormat takes the
    // same two structures without const and fills them.
    virtual KvResult Anno_SetToolFormat(ASCaptureHandle hCapture, uint32_t asat, const ASAnnoToolData* pData,
                                        const ASAnnoToolFormat* pFmt) = 0;
    virtual KvResult Anno_GetToolFormat(ASCaptureHandle hCapture, uint32_t asat, ASAnnoToolData* pData,
                                        ASAnnoToolFormat* pFmt) = 0;
    // Passes in the version of the far end, while Anno_GetVersion reads one out. They are not a
    // setter and getter of one value.
    virtual KvResult Anno_SetRemoteComposerVersion(ASCaptureHandle hCapture, uint32_t ulVersion) = 0;
    virtual KvResult Anno_GetVersion(ASCaptureHandle hCapture, uint32_t* pulVersion) = 0;
    virtual KvResult Anno_NewWhiteboard(ASCaptureHandle hCapture, uint32_t ulUserid, const char* szUserName,
                                        uint32_t ulUserNameLen, uint32_t config) = 0;
    // Closes what Anno_NewWhiteboard opened. Anno_Stop is the counterpart of Anno_Start instead.
    virtual KvResult Anno_CloseWhiteboard(ASCaptureHandle hCapture) = 0;
    virtual KvResult Anno_SaveSnapshotToPath(ASCaptureHandle hCapture, const char* szSavePath,
                                             uint32_t ulSavePathLen) = 0;
    virtual KvResult Anno_SetDisableAnnoTouch(ASCaptureHandle hCapture, uint8_t disableTouch) = 0;
    virtual KvResult Anno_SetWBWindowFrame(ASCaptureHandle hCapture, const VantuRect* pFrame) = 0;

    // See IASCapturer_MirrorServer.
    virtual KvResult MirrorServerCreate(ASCaptureHandle hCapture) = 0;
    // Create and Destroy enclose Start and Stop: the server has to exist before it can run. No
    // handle is returned, so the calls find it through hCapture.
    virtual KvResult MirrorServerDestroy(ASCaptureHandle hCapture) = 0;
    // The flag is negative: 1 starts without publishing, 0 publishes. MirrorServerPublish uses the
    // opposite sense, where 1 publishes, so a value must be inverted when carried from one to the
    // other.
    virtual KvResult MirrorServerStart(ASCaptureHandle hCapture, uint8_t not_publish_service) = 0;
    virtual KvResult MirrorServerStop(ASCaptureHandle hCapture) = 0;
    virtual KvResult MirrorServerPublish(ASCaptureHandle hCapture, uint8_t pub) = 0;
    virtual KvResult MirrorServerShow(ASCaptureHandle hCapture, uint8_t bShow) = 0;
    virtual KvResult MirrorServerSetScreenRect(ASCaptureHandle hCapture, const VantuRect* pRect) = 0;
    // pIdx receives the index that the attach, detach, move and destroy operations below take.
    // Keep it for as long as the window exists, since nothing here lists the windows. It comes
    // before the input rectangle in the arguments.
    virtual KvResult MirrorServerCreateVideoWindow(ASCaptureHandle hCapture, uint32_t* pIdx,
                                                   const VantuRect* pRect) = 0;
    virtual KvResult MirrorServerAttachVideoWindow(ASCaptureHandle hCapture, uint32_t idx) = 0;
    virtual KvResult MirrorServerDetachVideoWindow(ASCaptureHandle hCapture, uint32_t idx) = 0;
    virtual KvResult MirrorServerDestroyVideoWindow(ASCaptureHandle hCapture, uint32_t idx) = 0;
    // Gives a window a new rectangle under its existing index, so there is no need to destroy and
    // create it again.
    virtual KvResult MirrorServerMoveVideoWindow(ASCaptureHandle hCapture, uint32_t idx, const VantuRect* pRect) = 0;
    virtual KvResult MirrorServerSuppressPasswordWindow(ASCaptureHandle hCapture, uint8_t suppress) = 0;
    // szId must be null-terminated, as no length goes with it. MirrorServerSetServiceName takes
    // its length as an argument.
    virtual KvResult MirrorServerSetPresentID(ASCaptureHandle hCapture, const char* szId) = 0;
    virtual KvResult MirrorServerSetServiceName(ASCaptureHandle hCapture, const char* szName, uint32_t ulLen) = 0;

    // See IASCapturerWin and IASCapturer_Misc.
    virtual KvResult DisableAero(ASCaptureHandle hCapture, uint8_t bDisable) = 0;
    virtual KvResult SetRefreshRect(ASCaptureHandle hCapture, const ASRgn* prgn) = 0;
    virtual KvResult CaptureReserved1(ASCaptureHandle hCapture, uintptr_t) = 0;
    virtual KvResult CaptureReserved2(ASCaptureHandle hCapture, uintptr_t) = 0;

    // Switches the sink's OnASCaptureCursorData and OnASCaptureASData. The connection stays.
    virtual KvResult EnableASDataCB(ASCaptureHandle hCapture, uint8_t bEnable) = 0;

    // One consumer at a time; the results are IASOutput's. Each Disconnect removes whichever is connected.
    virtual KvResult ConnectASSendChannel(ASCaptureHandle hCapture, ASSendHandle hSender) = 0;
    // A capture that already feeds a sender cannot feed a view as well. To show a share while
    // sending it, the second consumer needs another path, such as the sink's data callback.
    virtual KvResult ConnectASView(ASCaptureHandle hCapture, ASViewHandle hView) = 0;
    // A capture can feed either kind of send channel. The receive facades offer no connection to
    // this kind.
    virtual KvResult ConnectASVideoSendChannel(ASCaptureHandle hCapture, ASVideoSendHandle hSender) = 0;
    // The handle does not protect another consumer: with a view connected, this call removes the
    // view. Call it before connecting the replacement, because a late Disconnect meant for the old
    // consumer would take away the new one.
    virtual KvResult DisconnectASSendChannel(ASCaptureHandle hCapture, ASSendHandle hSender) = 0;
    virtual KvResult DisconnectASView(ASCaptureHandle hCapture, ASViewHandle hView) = 0;
    virtual KvResult DisconnectASVideoSendChannel(ASCaptureHandle hCapture, ASVideoSendHandle hSender) = 0;

    virtual ~ASCapture() = default;
};

// Runs the viewing end of a share. Frames reach a view from a capture or a receive channel through
// their ConnectASView operations, or from the host through the feed operations; overlay pictures,
// scrolling, annotation and control then work on the same handle. There is no Connect in this
// class, because connections are made from the producer's side.
class ASView
{
public:
    // See IASView and IASSnapshot. Create and destroy a view on one thread, which pumps messages.
    virtual KvResult CreateView(WindowHandle hWndParent, ASViewHandle* phView) = 0;
    virtual KvResult DestroyView(ASViewHandle hView) = 0;
    // The caller chooses ulId, and the same number later finds the picture in GetPicture and
    // DelPicture. Use different ids for pictures that are shown together.
    virtual KvResult AddPicture(ASViewHandle hView, uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult DelPicture(ASViewHandle hView, uint32_t ulId) = 0;
    virtual KvResult GetPicture(ASViewHandle hView, uint32_t ulId, RenderPicDesc* pPicDesc) = 0;
    virtual KvResult ClearASData(ASViewHandle hView) = 0;
    // Pair it with Unlock on every path, including error returns, as for the send channels.
    virtual KvResult Lock(ASViewHandle hView) = 0;
    virtual KvResult Unlock(ASViewHandle hView) = 0;
    virtual KvResult UpdateView(ASViewHandle hView) = 0;
    virtual KvResult SetBackgroundColor(ASViewHandle hView, const VantuColor* pcolor) = 0;
    virtual KvResult GetBackgroundColor(ASViewHandle hView, VantuColor* pcolor) = 0;
    // The position is signed and the size is not, so a view may start left of or above the origin,
    // as at -10, but a negative width would turn into a huge one: -1 becomes 4,294,967,295.
    virtual KvResult UpdateViewPosition(ASViewHandle hView, int32_t lX, int32_t lY, uint32_t ulWidth,
                                        uint32_t ulHeight) = 0;
    // Sets two modes in one call, one for the small case and one for the big. To change one alone,
    // read both with GetPresentMode and pass the other back unchanged.
    virtual KvResult SetPresentMode(ASViewHandle hView, uint32_t aspmSmall, uint32_t aspmBig) = 0;
    virtual KvResult GetPresentMode(ASViewHandle hView, uint32_t* paspmSmall, uint32_t* paspmBig) = 0;
    virtual KvResult GetPictureSize(ASViewHandle hView, uint32_t* pulWidth, uint32_t* pulHeight) = 0;
    virtual KvResult SetViewportOrg(ASViewHandle hView, int32_t lX, int32_t lY) = 0;
    virtual KvResult GetViewportOrg(ASViewHandle hView, int32_t* plX, int32_t* plY) = 0;
    virtual KvResult EnableAutoScrollByFollowingCursor(ASViewHandle hView, uint8_t bEnable) = 0;
    virtual KvResult PreferenceForVideoContent(ASViewHandle hView, uint8_t bYes) = 0;
    virtual KvResult Snapshot(ASViewHandle hView, uint8_t bBlendCursor, BitmapHandle* phBitmap) = 0;

    // Shows the host's own pictures, which are copied, in place of a connected producer's. One thread feeds.
    virtual KvResult EnableFeed(ASViewHandle hView) = 0;
    // I420 has a full-size Y plane and quarter-size U and V planes: 1280 x 720 takes 921,600 +
    // 230,400 + 230,400 = 1,382,400 bytes. There is no stride argument, so padded rows must be
    // packed before the call.
    virtual KvResult FeedI420Data(ASViewHandle hView, const uint8_t* pData, uint32_t ulDataLen, uint32_t ulWidth,
                                  uint32_t ulHeight) = 0;
    // Ends what EnableFeed began. Stop the feeding thread's calls first, so that none arrives
    // after the switch.
    virtual KvResult DisableFeed(ASViewHandle hView) = 0;

    // See IASViewExtension and IASControl.
    virtual KvResult SetInteractiveMode(ASViewHandle hView, int32_t mode) = 0;
    virtual KvResult GetInteractiveMode(ASViewHandle hView, int32_t* pmode) = 0;
    virtual KvResult Control_SyncClipboardData(ASViewHandle hView, const void* pData, uint32_t ulDataLen) = 0;
    virtual KvResult Control_SetAppData(ASViewHandle hView, uint32_t appdata) = 0;

    // See IASAnnoter.
    virtual KvResult Anno_Start(ASViewHandle hView, uint32_t ulUserid, uint32_t sharerUserId, const char* szUserName,
                                uint32_t ulUserNameLen, uint32_t config) = 0;
    // The annotations of a view are started and stopped apart from those of a capture: the handle
    // decides which end is meant.
    virtual KvResult Anno_Stop(ASViewHandle hView) = 0;
    virtual KvResult Anno_SetUserName(ASViewHandle hView, const char* szUserName, uint32_t ulUserNameLen) = 0;
    virtual KvResult Anno_SetTool(ASViewHandle hView, uint32_t asat) = 0;
    virtual KvResult Anno_GetTool(ASViewHandle hView, uint32_t* pasat) = 0;
    virtual KvResult Anno_GetToolState(ASViewHandle hView, uint32_t asat, uint32_t* pState) = 0;
    // Same byte range and channel order as in ASCapture, with idx selecting the colour to set.
    virtual KvResult Anno_SetColor(ASViewHandle hView, uint32_t idx, uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
    virtual KvResult Anno_GetColor(ASViewHandle hView, uint32_t idx, uint8_t* pr, uint8_t* pg, uint8_t* pb,
                                   uint8_t* pa) = 0;
    virtual KvResult Anno_InputAnnoData(ASViewHandle hView, const void* pData, uint32_t ulDataLen) = 0;
    virtual KvResult Anno_Undo(ASViewHandle hView) = 0;
    virtual KvResult Anno_Redo(ASViewHandle hView) = 0;
    virtual KvResult Anno_ClearAll(ASViewHandle hView) = 0;
    virtual KvResult Anno_ClearById(ASViewHandle hView, uint32_t ulUserid) = 0;
    virtual KvResult Anno_ClearExceptId(ASViewHandle hView, uint32_t ulUserid) = 0;
    virtual KvResult Anno_SetWindow(ASViewHandle hView, WindowHandle hWnd, const VantuRect* pFrame, float fScale,
                                    const VantuPoint* pOffset) = 0;
    virtual KvResult Anno_SetCanvasColor(ASViewHandle hView, uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
    virtual KvResult Anno_GetCanvasColor(ASViewHandle hView, uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa) = 0;
    virtual KvResult Anno_SetToolFormat(ASViewHandle hView, uint32_t asat, const ASAnnoToolData* pData,
                                        const ASAnnoToolFormat* pFmt) = 0;
    virtual KvResult Anno_GetToolFormat(ASViewHandle hView, uint32_t asat, ASAnnoToolData* pData,
                                        ASAnnoToolFormat* pFmt) = 0;
    virtual KvResult Anno_SetRemoteComposerVersion(ASViewHandle hView, uint32_t ulVersion) = 0;
    virtual KvResult Anno_GetVersion(ASViewHandle hView, uint32_t* pulVersion) = 0;
    virtual KvResult Anno_SetDisableAnnoTouch(ASViewHandle hView, uint8_t disableTouch) = 0;

    // See IASViewWin.
    virtual KvResult OnDisplayChange(ASViewHandle hView) = 0;
    virtual KvResult TakeKeyboardFocus(ASViewHandle hView) = 0;
    virtual KvResult SetRenderMethod(ASViewHandle hView, int32_t mode) = 0;
    // Returns the mode in the signed type that SetRenderMethod takes, so a value read here can be
    // passed back without conversion.
    virtual KvResult GetRenderMethod(ASViewHandle hView, int32_t* pmode) = 0;

    // The reserved operations occupy places in the virtual table. Removing or reordering one
    // shifts those after it, and a host built against the earlier order would then call the wrong
    // function. Leave them in place, with their signatures, for as long as such hosts exist.
    virtual KvResult ViewReserved1(ASViewHandle hView, const void* pValue) = 0;
    virtual KvResult ViewReserved2(ASViewHandle hView, const void* pValue) = 0;
    // The unnamed uintptr_t arguments can each hold an integer or a pointer. Several of these
    // operations differ just in the number of such arguments, so check the number in the name at
    // each call.
    virtual KvResult ViewReserved3(ASViewHandle hView, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved4(ASViewHandle hView) = 0;
    virtual KvResult ViewReserved5(ASViewHandle hView, uintptr_t, uintptr_t, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved6(ASViewHandle hView, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved7(ASViewHandle hView) = 0;
    virtual KvResult ViewReserved8(ASViewHandle hView, uintptr_t, uintptr_t, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved9(ASViewHandle hView) = 0;
    virtual KvResult ViewReserved10(ASViewHandle hView) = 0;
    virtual KvResult ViewReserved11(ASViewHandle hView, uintptr_t, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved12(ASViewHandle hView, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved13(ASViewHandle hView, uintptr_t) = 0;
    virtual KvResult ViewReserved14(ASViewHandle hView, uintptr_t, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved15(ASViewHandle hView, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved16(ASViewHandle hView, uintptr_t) = 0;
    virtual KvResult ViewReserved17(ASViewHandle hView, uintptr_t, uintptr_t) = 0;
    virtual KvResult ViewReserved18(ASViewHandle hView, uintptr_t) = 0;
    virtual KvResult ViewReserved19(ASViewHandle hView) = 0;
    virtual KvResult ViewReserved20(ASViewHandle hView, uintptr_t) = 0;

    // Allows deletion through the interface. Views are ended earlier and one by one, through
    // DestroyView on the thread that created them.
    virtual ~ASView() = default;
};

} // namespace vantu
