#pragma once

#include "ruxshare/annotation/surface.h"
#include "ruxshare/common/context.h"

namespace vantu::rux {

// A transparent window that lies on a view, or on the shared part of the desktop, and follows it.
//
// It has no owner window, since that would tie this thread's input to the host's. Clicks fall through it; while a tool
// is selected, a mouse hook takes those that are meant for the drawing.
class COverlay final : public CSurface
{
public:
    COverlay(IOwner& owner, const CContext& context);
    ~COverlay() override { SetHook(false); }

    HWND Handle() const override { return m_window; }

private:
    struct Position
    {
        VantuRect rcScreen;
        Viewport viewport;
        HWND hBelow; // The top-level window that it lies on; null to lie on all.

        bool operator==(const Position&) const = default;
    };

    void Refresh() override;
    std::optional<Position> WantedPosition() const;
    void Follow();
    void Present();
    void KeepOnTopOf(HWND hBelow) const;

    void SetHook(bool bHooked);
    static LRESULT CALLBACK HookProc(int nCode, WPARAM wParam, LPARAM lParam);
    [[nodiscard]] bool OnMouse(WPARAM uMsg, const MSLLHOOKSTRUCT& mouse);
    bool IsMeantForDrawing(const VantuPoint& point) const;

    const CContext& m_context;
    std::optional<Position> m_position;
    const DWORD m_dwThreadId = GetCurrentThreadId();
    HHOOK m_hHook = nullptr;
    CWindow m_window;
    CTicker m_ticker;
};

} // namespace vantu::rux
