#include "sharing/view/as_view.h"

namespace vantu {

KvResult CASView::SetInteractiveMode(int32_t mode)
{
    const TraceSite site = Site("SetInteractiveMode");
    if (mode < kInteractiveViewOnly || mode > kInteractiveRemoteControl) {
        site.Error("invalid argument. mode = %d.", mode);
        return kInvalidArgument;
    }
    site.Info("mode = %d.", mode);

    if (!ChangeInteractiveMode(site, static_cast<ASInteractiveMode>(mode)))
        return kFailed;
    m_window.ApplyRequests();
    return kOk;
}

bool CASView::ChangeInteractiveMode(const TraceSite& site, ASInteractiveMode mode)
{
    const CHostCall call(*this);
    if (mode == m_control.Mode())
        return true;

    const std::optional<CViewRemoteControl::CursorChange> change = m_control.ChangeMode(mode, m_viewer, m_window);
    if (!change) {
        site.Error("CreateControlObject failed!");
        return false;
    }
    if (*change == CViewRemoteControl::CursorChange::kToWindow)
        m_renderer.RemoveCursor();
    else if (*change == CViewRemoteControl::CursorChange::kToDrawn)
        m_content.SetDrawnCursor(m_renderer);
    if (*change != CViewRemoteControl::CursorChange::kNone) {
        m_window.Post(CViewWindow::kMsgApplyCursor);
        m_window.Invalidate();
    }

    m_window.RequestEnable(mode != kInteractiveViewOnly);
    if (mode != kInteractiveViewOnly)
        m_window.RequestFocus();
    return true;
}

KvResult CASView::GetInteractiveMode(int32_t* pmode)
{
    const CHostCall call(*this);
    StoreIfWanted(pmode, m_control.Mode());
    return kOk;
}

KvResult CASView::Control_SetControlSink(IASControlSink* pControlSink)
{
    Site("Control_SetControlSink").Info("pControlSink = %p.", pControlSink);
    const CHostCall call(*this);
    m_control.SetControlSink(pControlSink);
    return kOk;
}

KvResult CASView::Control_SyncClipboardData(const void* pData, uint32_t ulDataLen)
{
    const TraceSite site = Site("Control_SyncClipboardData");
    site.Info("pData = %p,ulDataLen = %u.", pData, ulDataLen);
    const CHostCall call(*this);
    return m_control.SyncClipboardData(site, pData, ulDataLen);
}

KvResult CASView::Control_SetAppData(uint32_t appdata)
{
    const TraceSite site = Site("Control_SetAppData");
    site.Info("appdata = %u.", appdata);
    const CHostCall call(*this);
    m_control.SetAppData(site, appdata, m_viewer, m_window);
    return kOk;
}

} // namespace vantu
