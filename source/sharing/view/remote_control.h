#pragma once

#include "sharing/view/library_viewer.h"
#include "sharing/view/view_content.h"
#include "sharing/view/window_cursor.h"
#include "vantu/sharing_view.h"

#include <atomic>

namespace vantu {

// Remote control from the view: the interactive mode, the library's recorder that turns the window's input into
// control data for the sharer, and the sharer's cursor as the window's own while the recorder runs. The view calls it
// under its lock; the recorder's events come on the library's threads. Traces are the view's.
class CViewRemoteControl : CRuxSink<rux_remote_control_sink>
{
public:
    // What a change of mode asks of the view's drawing.
    enum class CursorChange
    {
        kNone,
        kToWindow, // The sharer's cursor is no longer drawn: the window shows it.
        kToDrawn,  // The other way round.
    };

    explicit CViewRemoteControl(const void* pOwner) : m_pOwner(pOwner) {}

    ASInteractiveMode Mode() const { return m_interactiveMode; }
    bool IsControlling() const { return m_interactiveMode == kInteractiveRemoteControl; }
    // To another mode: makes or drops the recorder. Nothing, and the mode kept, when the recorder cannot be made.
    [[nodiscard]] std::optional<CursorChange> ChangeMode(ASInteractiveMode mode, const CLibraryViewer& viewer,
                                                         HWND hWnd);
    void DestroyControlObject();

    void SetControlSink(IASControlSink* pControlSink) { m_pControlSink = pControlSink; }
    [[nodiscard]] KvResult SyncClipboardData(const TraceSite& site, const void* pData, uint32_t ulDataLen);
    // A running recorder is made anew for the value.
    void SetAppData(const TraceSite& site, uint32_t appdata, const CLibraryViewer& viewer, HWND hWnd);

    // On the window's thread.
    void OnFocusChange(bool bFocused);
    // The message as the recorder takes it, when it is input for a window that has the focus. Not under the lock.
    static std::optional<MSG> InputMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Nothing leaves the message to the system.
    std::optional<LRESULT> OnInputMessage(const MSG& msg, const CViewContent& content,
                                          const CRenderObjectHolder& renderer);
    // Whether the window has the focus, is enabled and lies under the mouse, so that its cursor may be set. Not under
    // the lock.
    static bool IsCursorOver(HWND hWnd);
    // The sharer's cursor while the recorder runs, else the window's own.
    void ApplyWindowCursor(HWND hWnd, const CRemoteCursor& cursor);

    bool IsWindowCursorMadeFor(uint32_t ulId) const { return m_windowCursor.IsMadeFor(ulId); }
    // The next sharer may use the same id for another shape.
    void DestroyWindowCursor() { m_windowCursor.Destroy(); }

private:
    ruxret on_control_data(const void* pData, uint32_t ulLen, uint32_t ulAppData) override;
    ruxret on_control_state(uint32_t) override { return rux_ok; }

    [[nodiscard]] bool CreateControlObject(const CLibraryViewer& viewer, HWND hWnd);
    [[nodiscard]] bool OnKeyboardMessage(const MSG& msg, const CViewContent& content);
    [[nodiscard]] bool OnMouseMessage(const MSG& msg, const CViewContent& content, const CRenderObjectHolder& renderer);
    [[nodiscard]] bool OnSetCursorMessage(const CRemoteCursor& cursor);

    const void* const m_pOwner;
    ASInteractiveMode m_interactiveMode = kInteractiveViewOnly;
    RuxPtr<rux_recorder> m_pruxrecorder; // Only in remote control.
    CWindowCursor m_windowCursor;
    uint32_t m_ulAppData = 0;
    std::atomic<IASControlSink*> m_pControlSink = nullptr; // Read without the lock, by the recorder's events.
};

} // namespace vantu
