#pragma once

#include "core/os/lock.h"
#include "render/common/operation_trace.h"

#include <memory>
#include <windows.h>

namespace vantu {

// A window that is never shown, for getting work onto the thread that created it and for hearing broadcasts. Unlike a
// bare window it may be given up on any thread.
class CHiddenWindow
{
public:
    class IHandler
    {
    public:
        // On the window's thread. False leaves the message to the system.
        [[nodiscard]] virtual bool OnMessage(UINT uMessage) = 0;
    };

    CHiddenWindow() = default;
    ~CHiddenWindow() { Destroy(); }
    CHiddenWindow(const CHiddenWindow&) = delete;
    CHiddenWindow& operator=(const CHiddenWindow&) = delete;

    // The link is out of the window procedure's reach until the window's user data names it, last, so this sets the
    // handler without the link's lock.
    [[nodiscard]] bool Create(const wchar_t* szClassPrefix, IHandler& handler,
                              const COperationTrace& trace) VANTU_NO_THREAD_SAFETY_ANALYSIS;
    // Waits for a running handler, which is never called again. The handle stays valid.
    void Detach();
    // On another thread, the window goes when its own thread next pumps messages.
    void Destroy();

    HWND Handle() const { return m_hWnd; }

private:
    struct Link
    {
        CCriticalSection cs; // Held while the handler runs.
        IHandler* pHandler VANTU_GUARDED_BY(cs) = nullptr;
    };

    static std::shared_ptr<Link> LinkOf(HWND hWnd);
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);

    const std::shared_ptr<Link> m_pLink = std::make_shared<Link>();
    ATOM m_class = 0;
    HWND m_hWnd = nullptr;
};

} // namespace vantu
