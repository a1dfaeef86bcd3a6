#pragma once

#include "core/os/lock.h"
#include "core/trace.h"

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>

namespace vantu {

// The view's child window, with a window class of its own.
//
// Moving, enabling and focusing a window wait for its thread, whose window procedure takes the view's lock. So other
// threads only note such a change, and the window's thread makes it.
class CViewWindow
{
public:
    // Called on the window's thread.
    class IOwner
    {
    public:
        // Nothing leaves the message to the system.
        virtual std::optional<LRESULT> OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;

    protected:
        ~IOwner() = default;
    };

    // The owner's messages; the next one is the window's own.
    static constexpr UINT kMsgWaitForFrame = WM_APP;
    static constexpr UINT kMsgApplyCursor = WM_APP + 1;

    explicit CViewWindow(IOwner& owner) : m_owner(owner) {}

    // Disabled and without a size, on the calling thread.
    [[nodiscard]] bool Create(const TraceSite& site, HWND hParent);
    void Destroy();

    // Null once it has been destroyed, also along with its parent.
    operator HWND() const { return m_hWnd; }
    void Post(UINT uMsg) const;
    void Invalidate() const;

    // Any thread, under any lock.
    void RequestMove(const VantuRect& rect);
    void RequestEnable(bool bEnable);
    void RequestFocus();
    // Makes the changes now on the window's thread, or has that thread make them. Not under the view's lock.
    void ApplyRequests();

private:
    struct Requests
    {
        std::optional<VantuRect> rect;
        std::optional<bool> enable;
        bool bFocus = false;
    };

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    IOwner& m_owner;
    std::wstring m_strClass;            // Empty unless registered.
    std::atomic<HWND> m_hWnd = nullptr; // Read on any thread without a lock.
    DWORD m_dwThreadId = 0;             // Set by Create, before any other thread knows the window.

    CCriticalSection m_csRequests;
    Requests m_requests VANTU_GUARDED_BY(m_csRequests);
};

} // namespace vantu
