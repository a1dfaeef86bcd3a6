#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/global_share.h"
#include "core/libraries/rux_share_wrapper.h"
#include "render/render_object_holder.h"
#include "sharing/annotation/as_annoter.h"
#include "sharing/view/raw_picture.h"
#include "sharing/view/video_share_present.h"
#include "sharing/view/view_window.h"
#include "sharing/view/window_cursor.h"
#include "vantu/sharing_view.h"

namespace vantu {

// IASView's Lock and Unlock, kept apart from the input guard's operations of the same names.
class CLockableView : public IASView, protected virtual CRuxClient
{
public:
    KvResult Lock() final;
    KvResult Unlock() final;
};

// Shows a share, and lets the user annotate and control it. Frames arrive on the sender's thread, settings on the
// host's and messages on the window's; one lock guards everything.
class CASView final : public CComponent<CLockableView, IASViewExtension, IASControl, IASViewWin, CASInputGuard,
                                        IASSnapshot, CASAnnoter>,
                      CRuxSink<rux_sharing_sink>,
                      CRuxSink<rux_remote_control_sink>,
                      CViewWindow::IOwner,
                      protected virtual CRuxClient
{
public:
    static KvResult CreateInstance(HWND hWndParent, IASViewObserver* pObserver, IASView** ppOut);
    bool Init(HWND hWndParent, IASViewObserver* pObserver);

    KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    // as_view.cpp: the window and the settings.
    KvResult AddPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) override;
    KvResult DelPicture(uint32_t ulId) override;
    KvResult GetPicture(uint32_t ulId, RenderPicDesc* pPicDesc) override;
    KvResult SetBackgroundColor(const VantuColor* pcolor) override;
    KvResult GetBackgroundColor(VantuColor* pcolor) override;
    KvResult UpdateViewPosition(int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight) override;
    KvResult SetPresentMode(uint32_t aspmSmall, uint32_t aspmBig) override;
    KvResult GetPresentMode(uint32_t* paspmSmall, uint32_t* paspmBig) override;
    KvResult SetViewportOrg(int32_t lX, int32_t lY) override;
    KvResult GetViewportOrg(int32_t* plX, int32_t* plY) override;
    KvResult EnableAutoScrollByFollowingCursor(uint8_t bEnable) override;
    KvResult PreferenceForVideoContent(uint8_t bYes) override;
    KvResult OnDisplayChange() override;
    KvResult TakeKeyboardFocus() override;
    KvResult SetRenderMethod(int32_t mode) override;
    KvResult GetRenderMethod(int32_t* pmode) override;

    // as_view_picture.cpp: frames, the cursor and drawing.
    KvResult ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize* pLogicalSize,
                               const ASPoint* pLogicalPosition, uint32_t ulTimestamp) override;
    KvResult ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                           const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                           const ASSize* pLogicalSize, uint32_t ulTimestamp) override;
    KvResult ClearASData() override;
    KvResult UpdateView() override;
    KvResult GetPictureSize(uint32_t* pulWidth, uint32_t* pulHeight) override;
    KvResult Snapshot(uint8_t bBlendCursor, BitmapHandle* phBitmap) override;

    // as_view_control.cpp: remote control.
    KvResult SetInteractiveMode(int32_t mode) override;
    KvResult GetInteractiveMode(int32_t* pmode) override;
    KvResult Control_SetControlSink(IASControlSink* pControlSink) override;
    KvResult Control_SyncClipboardData(const void* pData, uint32_t ulDataLen) override;
    KvResult Control_SetAppData(uint32_t appdata) override;

private:
    // Holds the lock for one of the host's operations, and lets the window's thread do its tidying first.
    class [[nodiscard]] CHostCall
    {
    public:
        explicit CHostCall(CASView& view) : m_lock(view.m_cs) { view.m_renderer.CheckOwnerThread(); }

    private:
        CAutoLock m_lock;
    };

    void OnFinalRelease() override { Uninit(); }
    TraceSite Site(const char* szOperation) const override { return {this, "CASView", szOperation}; }
    bool IsSharer() const override { return false; }
    RuxPtr<rux_annotation> FetchAnnoObject(const TraceSite& site) override;
    void UpdateAnnoWindow() override;
    std::optional<LRESULT> OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    ruxret on_sharing_msg(uint32_t, uint32_t, uintptr_t, uint32_t) override { return rux_ok; }
    ruxret on_control_data(const void* pData, uint32_t ulLen, uint32_t ulAppData) override;
    ruxret on_control_state(uint32_t) override { return rux_ok; }

    bool StartViewer(const TraceSite& site);
    void Uninit();
    void ScrollTo(const VantuPoint& origin);

    static void CalcDataDrawTo(void* pView, VantuSize picture, VantuSize area, VantuRect& destination);
    KvResult TakeFrame(const TraceSite& site, const ASFrame& frame);
    bool HasLogicalSize() const { return m_logicalSize.width > 0 && m_logicalSize.height > 0; }
    std::optional<PictureLayout> Layout() const;
    void DoRender(std::span<const VantuRect> regions = {});
    void SetDrawnCursor();
    void AutoScrollByCursor();

    bool IsControlling() const { return m_interactiveMode == kInteractiveRemoteControl; }
    bool ChangeInteractiveMode(const TraceSite& site, ASInteractiveMode mode);
    bool CreateControlObject();
    void DestroyControlObject();
    void LeaveWindowCursorMode();
    void ApplyWindowCursor();
    void OnFocusChange(bool bFocused);
    std::optional<LRESULT> OnInputMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool OnKeyboardMessage(const MSG& msg);
    bool OnMouseMessage(const MSG& msg);
    bool OnSetCursorMessage();

    CSharedService<CRuxShareWrapper> m_pRuxShareWrapper;
    RuxPtr<rux_viewer> m_pruxviewer;
    IASViewObserver* m_pObserver = nullptr;
    CViewWindow m_window{*this};
    CRenderObjectHolder m_renderer{{this, "CASView"}, CRenderObjectHolder::Use::kSharing};

    CRawPicture m_picture{this};
    VantuSize m_logicalSize{};
    CRemoteCursor m_cursor;

    VantuSize m_viewSize{};
    uint32_t m_aspmSmall = kPresentOriginalSize;
    uint32_t m_aspmBig = kPresentOriginalSize;
    CVideoSharePresent m_present;
    VantuPoint m_viewportOrigin{};
    bool m_bAutoScroll = false;
    VantuPoint m_scrolledForCursor{};

    // In remote control the sharer's cursor is the window's own, and is not drawn.
    ASInteractiveMode m_interactiveMode = kInteractiveViewOnly;
    RuxPtr<rux_recorder> m_pruxrecorder; // Only in remote control.
    CWindowCursor m_windowCursor;
    uint32_t m_ulAppData = 0;
    std::atomic<IASControlSink*> m_pControlSink = nullptr; // Read without the lock.
};

} // namespace vantu
