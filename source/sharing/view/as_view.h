#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "render/render_object_holder.h"
#include "sharing/annotation/as_annoter.h"
#include "sharing/view/library_viewer.h"
#include "sharing/view/remote_control.h"
#include "sharing/view/view_content.h"
#include "sharing/view/view_placement.h"
#include "sharing/view/view_window.h"
#include "vantu/sharing_view.h"

namespace vantu {

// IASView's Lock and Unlock, kept apart from the input guard's operations of the same names.
class CLockableView : public IASView, protected virtual CRuxClient
{
public:
    KvResult Lock() final VANTU_ACQUIRE(m_cs);
    KvResult Unlock() final VANTU_RELEASE(m_cs);
};

// Shows a share, and lets the user annotate and control it. Frames arrive on the sender's thread, settings on the
// host's and messages on the window's; one lock guards everything but the window, which has its own.
//
// Its operations forward to the jobs that it is made of: the library's viewer, the window, the render object, the
// content that the sharer shows, its placement in the view and remote control.
class CASView final : public CComponent<CLockableView, IASViewExtension, IASControl, IASViewWin, CASInputGuard,
                                        IASSnapshot, CASAnnoter>,
                      CViewWindow::IOwner,
                      protected virtual CRuxClient
{
public:
    [[nodiscard]] static KvResult CreateInstance(HWND hWndParent, IASViewObserver* pObserver, IASView** ppOut);
    // Without the lock: no other thread knows the view yet.
    [[nodiscard]] bool Init(HWND hWndParent, IASViewObserver* pObserver) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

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
    class [[nodiscard]] VANTU_SCOPED_CAPABILITY CHostCall
    {
    public:
        explicit CHostCall(CASView& view) VANTU_ACQUIRE(view.m_cs) : m_lock(view.m_cs)
        {
            view.m_renderer.CheckOwnerThread();
        }
        ~CHostCall() VANTU_RELEASE() = default;

    private:
        CAutoLock m_lock;
    };

    void OnFinalRelease() override { Uninit(); }
    TraceSite Site(const char* szOperation) const override { return {this, "CASView", szOperation}; }
    bool IsSharer() const override { return false; }
    RuxPtr<rux_annotation> FetchAnnoObject(const TraceSite& site) override { return m_viewer.FetchAnnoObject(site); }
    void UpdateAnnoWindow() override VANTU_REQUIRES(m_cs);
    std::optional<LRESULT> OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Uninit();

    // The render object's layout callback, inside the calls that the view makes of it under its lock.
    static void CalcDataDrawTo(void* pView, VantuSize picture, VantuSize area,
                               VantuRect& destination) VANTU_NO_THREAD_SAFETY_ANALYSIS;
    [[nodiscard]] KvResult TakeFrame(const TraceSite& site, const ASFrame& frame);
    [[nodiscard]] bool ChangeInteractiveMode(const TraceSite& site, ASInteractiveMode mode);

    CLibraryViewer m_viewer; // Started by Init and stopped by Uninit.
    IASViewObserver* m_pObserver = nullptr;
    CViewWindow m_window{*this};
    CRenderObjectHolder m_renderer VANTU_GUARDED_BY(m_cs){{this, "CASView"}, CRenderObjectHolder::Use::kSharing};
    CViewContent m_content VANTU_GUARDED_BY(m_cs){this};
    CViewPlacement m_placement VANTU_GUARDED_BY(m_cs);
    CViewRemoteControl m_control VANTU_GUARDED_BY(m_cs){this};
};

} // namespace vantu
