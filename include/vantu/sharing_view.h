// Shows a share in a child window of the host's. Create it with GContent::CreateASView, and release it, on a thread
// that pumps messages; everything else may be called on any thread. Besides the interfaces here it answers IASAnnoter.
#pragma once

#include "vantu/render_types.h"
#include "vantu/sharing_annotation.h"
#include "vantu/sharing_data.h"

namespace vantu {

enum ASPresentMode : uint32_t
{
    kPresentOriginalSize = 0, // Centred, or scrolled by the viewport origin where it does not fit.
    kPresentStretch = 1,
    kPresentFit = 2,
    kPresentSmart = 3, // Small content is held at a steady, readable size; large content is fitted.
};

enum ASInteractiveMode : int32_t
{
    kInteractiveViewOnly = 0,
    kInteractiveEnabled = 1, // The window takes the focus.
    kInteractiveRemoteControl = 2,
};

// The view keeps its observer, but has nothing to tell it.
class IASViewObserver
{
public:
    virtual KvResult OnViewEvent(uint32_t ulEvent, uint32_t ulValue) = 0;

protected:
    ~IASViewObserver() = default;
};

// Takes I420, I444 and 32-bit BGRA frames. A frame or a cursor is drawn at once; settings show at the next drawing.
class IASView : public IASInput
{
public:
    static constexpr InterfaceId<IASView> kIid{"54D8D5C5-4BDC-4CE5-8A5F-1738ACD9E7A6"};

    // Adds or replaces an overlay picture. The bitmap stays the caller's and must live until then.
    virtual KvResult AddPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult DelPicture(uint32_t ulId) = 0;
    // kNothingDone for an unknown id.
    virtual KvResult GetPicture(uint32_t ulId, RenderPicDesc* pPicDesc) = 0;

    // Forgets the picture and the cursor.
    virtual KvResult ClearASData() = 0;
    // No other thread draws between the two. They nest.
    virtual KvResult Lock() = 0;
    virtual KvResult Unlock() = 0;
    virtual KvResult UpdateView() = 0;

    virtual KvResult SetBackgroundColor(const VantuColor* pcolor) = 0;
    virtual KvResult GetBackgroundColor(VantuColor* pcolor) = 0;
    // In the parent's client area. The view starts with no size.
    virtual KvResult UpdateViewPosition(int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight) = 0;

    // The ASPresentMode for pictures smaller than the view, and for the others. The getters skip null pointers.
    virtual KvResult SetPresentMode(uint32_t aspmSmall, uint32_t aspmBig) = 0;
    virtual KvResult GetPresentMode(uint32_t* paspmSmall, uint32_t* paspmBig) = 0;
    virtual KvResult GetPictureSize(uint32_t* pulWidth, uint32_t* pulHeight) = 0;
    // The picture's pixel in the view's top left corner, with kPresentOriginalSize.
    virtual KvResult SetViewportOrg(int32_t lX, int32_t lY) = 0;
    virtual KvResult GetViewportOrg(int32_t* plX, int32_t* plY) = 0;
    virtual KvResult EnableAutoScrollByFollowingCursor(uint8_t bEnable) = 0;
    // Scales for speed rather than for legible text.
    virtual KvResult PreferenceForVideoContent(uint8_t bYes) = 0;
};

class IASViewWin : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASViewWin> kIid{"671A4A4A-890A-4B29-ABE6-805DEF492BEF"};

    // Call it on WM_DISPLAYCHANGE.
    virtual KvResult OnDisplayChange() = 0;
    virtual KvResult TakeKeyboardFocus() = 0;
    // A RenderMethod. The getter gives the one in use, which is GDI once Direct3D has failed.
    virtual KvResult SetRenderMethod(int32_t mode) = 0;
    virtual KvResult GetRenderMethod(int32_t* pmode) = 0;
};

class IASSnapshot : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASSnapshot> kIid{"1A911F12-1609-4C38-8093-22E368B5B18F"};

    // The picture as a 32-bit DIB section that the caller deletes; kNothingDone and null before the first frame.
    virtual KvResult Snapshot(uint8_t bBlendCursor, BitmapHandle* phBitmap) = 0;
};

class IASViewExtension : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASViewExtension> kIid{"97167946-0784-4761-A1C0-9BDFD489F5F1"};

    // An ASInteractiveMode. In remote control the sharer's cursor becomes the window's own.
    virtual KvResult SetInteractiveMode(int32_t mode) = 0;
    virtual KvResult GetInteractiveMode(int32_t* pmode) = 0;
};

// Called on a thread of the library, without a lock, until the view is released.
class IASControlSink
{
public:
    // The user's input, for the host to carry to the sharer's IASControlPlayer::PlaybackControlData.
    virtual KvResult OnControlEvent(const void* pData, uint32_t ulDataLen, uint32_t appdata) = 0;

protected:
    ~IASControlSink() = default;
};

class IASControl : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASControl> kIid{"7829122D-2897-4CB8-AD7F-615FB63FEEA5"};

    virtual KvResult Control_SetControlSink(IASControlSink* pControlSink) = 0;
    // Puts what the sharer's IASControlPlayerSink gave on the clipboard. Only in remote control.
    virtual KvResult Control_SyncClipboardData(const void* pData, uint32_t ulDataLen) = 0;
    // The value that OnControlEvent hands back.
    virtual KvResult Control_SetAppData(uint32_t appdata) = 0;
};

} // namespace vantu
