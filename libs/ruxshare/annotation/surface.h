#pragma once

#include "ruxshare/annotation/painter.h"
#include "ruxshare/common/window.h"

namespace vantu::rux {

// The window in which a drawing is seen and drawn on. The window thread's.
class CSurface
{
public:
    enum class PointerAction
    {
        Press,
        Drag,
        Release,
    };

    // Where the host wants the overlay; the viewport has the frame's size.
    struct Placement
    {
        HWND hWindow;
        VantuPoint origin; // In that window's client area.
        Viewport viewport;
    };

    struct Settings
    {
        bool bHasTool = false;
        bool bTyping = false;
        bool bTouchDisabled = false;
        std::optional<Placement> placement;
        VantuRect rcWhiteboard{};
    };

    // Called on the window thread. Points are logical.
    class IOwner
    {
    public:
        virtual Scene GetScene() const = 0;
        virtual void OnPointer(PointerAction action, const VantuPoint& point) = 0;
        virtual void OnCharacter(char16_t character) = 0;

    protected:
        ~IOwner() = default;
    };

    explicit CSurface(IOwner& owner) : m_owner(owner) {}
    virtual ~CSurface() = default;

    virtual HWND Handle() const = 0;

    // Takes the settings over, and shows the owner's scene.
    void Update(const Settings& settings);
    // The picture's size, or nothing on failure.
    std::optional<VantuSize> SaveSnapshot(const wchar_t* szPath);

protected:
    virtual void Refresh() = 0;

    const CDib* Paint() { return m_painter.Paint(m_owner.GetScene(), m_viewport); }
    // Whether a press with this extra information is meant for the drawing.
    bool TakesPress(ULONG_PTR extraInfo) const;
    // The point is in the surface's pixels. Drags and releases count only after a press.
    void OnPointer(PointerAction action, const VantuPoint& point);
    std::optional<LRESULT> OnCharacter(WPARAM wParam);

    Settings m_settings;
    Viewport m_viewport;
    bool m_bPressed = false;

private:
    IOwner& m_owner;
    CPainter m_painter;
};

// An ordinary, opaque window whose pixels are the logical ones, so that it can be shared like any other.
class CWhiteboard final : public CSurface
{
public:
    explicit CWhiteboard(IOwner& owner);

    HWND Handle() const override { return m_window; }

private:
    void Refresh() override;
    std::optional<LRESULT> OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void Draw(HDC hDC);

    std::optional<VantuRect> m_frame;
    CWindow m_window;
};

} // namespace vantu::rux
