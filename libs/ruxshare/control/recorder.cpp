#include "ruxshare/control/recorder.h"

#include "ruxshare/control/clipboard.h"

#include <windowsx.h>

namespace vantu::rux {
namespace {

using Kind = ControlEvent::Kind;

// In the order of MouseButton.
constexpr WORD kButtonFlags[kMouseButtonCount] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, MK_XBUTTON1, MK_XBUTTON2};

// The buttons that are down after the message. A double click is just the second press.
WORD HeldButtons(const MSG& msg)
{
    const WORD wHeld = GET_KEYSTATE_WPARAM(msg.wParam);
    const WORD wExtra = GET_XBUTTON_WPARAM(msg.wParam) == XBUTTON1 ? MK_XBUTTON1 : MK_XBUTTON2;
    switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return wHeld | MK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return wHeld | MK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return wHeld | MK_MBUTTON;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK: return wHeld | wExtra;
    default: return wHeld;
    }
}

// The middle of the window's pixel, in logical pixels.
int32_t Scale(int32_t lOffset, int32_t lFrom, int32_t lTo)
{
    return static_cast<int32_t>((2 * int64_t{lOffset} + 1) * lTo / (2 * int64_t{lFrom}));
}

} // namespace

ruxret CRecorder::create(rux_window hWindow, rux_remote_control_sink* pSink, uint32_t ulAppData)
{
    if (m_pSink || !pSink || !IsWindow(hWindow))
        return rux_error;
    m_hWindow = hWindow;
    m_pSink = pSink;
    m_ulAppData = ulAppData;
    return rux_ok;
}

ruxret CRecorder::destroy()
{
    stop();
    m_pSink = nullptr;
    return rux_ok;
}

ruxret CRecorder::start()
{
    if (!m_pSink)
        return rux_error;
    SetStarted(true);
    return rux_ok;
}

ruxret CRecorder::stop()
{
    FollowButtons(0, false);
    for (const uint32_t ulKey : std::exchange(m_heldKeys, {}))
        Send(Kind::KeyUp, ulKey);
    m_bKeySent = false;
    SetStarted(false);
    return rux_ok;
}

void CRecorder::SetStarted(bool bStarted)
{
    if (std::exchange(m_bStarted, bStarted) != bStarted)
        // After Stop nobody is left to hear of it.
        (void)m_pContext->events.Post([pSink = m_pSink, bStarted] { pSink->on_control_state(bStarted); });
}

ruxret CRecorder::set_mapping(const rux_rect* pLogical, const rux_rect* pDestination)
{
    if (!pLogical || !pDestination)
        return rux_error;
    m_rcLogical = *pLogical;
    m_rcDestination = *pDestination;
    return rux_ok;
}

ruxret CRecorder::mouse_input(const void* pMsg)
{
    if (!m_bStarted || !m_bMouse || !pMsg || m_rcDestination.width <= 0 || m_rcDestination.height <= 0)
        return rux_error;

    const MSG& msg = *static_cast<const MSG*>(pMsg);
    const bool bWheel = msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL;
    // Wheel messages carry screen coordinates, except that Wine gives the horizontal one client coordinates.
    POINT point = msg.message == WM_MOUSEHWHEEL ? msg.pt : POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (bWheel)
        ScreenToClient(m_hWindow, &point);
    const bool bOnPicture = Contains(m_rcDestination, {point.x, point.y});
    if (!bOnPicture && !m_wHeldButtons)
        return rux_ok;

    m_position = ToLogical({point.x, point.y});
    const bool bMove = msg.message == WM_MOUSEMOVE;
    if (bWheel)
        Send(msg.message == WM_MOUSEWHEEL ? Kind::Wheel : Kind::SideWheel, GET_WHEEL_DELTA_WPARAM(msg.wParam));
    else if (bMove)
        Send(Kind::Move);
    // Going by the flags also catches a button that was let go outside the window.
    FollowButtons(HeldButtons(msg), bOnPicture && !bMove && !bWheel);
    return rux_ok;
}

VantuPoint CRecorder::ToLogical(const VantuPoint& point) const
{
    return {m_rcLogical.x + Scale(point.x - m_rcDestination.x, m_rcDestination.width, m_rcLogical.width),
            m_rcLogical.y + Scale(point.y - m_rcDestination.y, m_rcDestination.height, m_rcLogical.height)};
}

void CRecorder::FollowButtons(WORD wHeld, bool bMayPress)
{
    for (uint32_t ulButton = 0; ulButton < kMouseButtonCount; ++ulButton) {
        const WORD wFlag = kButtonFlags[ulButton];
        const bool bDown = wHeld & wFlag;
        if (bDown == ((m_wHeldButtons & wFlag) != 0) || (bDown && !bMayPress))
            continue;
        m_wHeldButtons ^= wFlag;
        Send(bDown ? Kind::ButtonDown : Kind::ButtonUp, ulButton);
    }
}

ruxret CRecorder::keyboard_input(const void* pMsg)
{
    if (!m_bStarted || !m_bKeyboard || !pMsg)
        return rux_error;

    const MSG& msg = *static_cast<const MSG*>(pMsg);
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: OnKey(msg, true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: OnKey(msg, false); break;
    case WM_INPUTLANGCHANGE: Send(Kind::Layout, static_cast<uint32_t>(msg.lParam)); break;
    case WM_CHAR:
        if (!m_bKeySent)
            Send(Kind::Character, static_cast<uint16_t>(msg.wParam));
        break;
    default: return rux_error;
    }
    return rux_ok;
}

void CRecorder::OnKey(const MSG& msg, bool bDown)
{
    const WORD wFlags = HIWORD(msg.lParam);
    const Key key{static_cast<uint8_t>(msg.wParam), LOBYTE(wFlags), (wFlags & KF_EXTENDED) != 0};

    // These two stand for text from an input method, which follows as characters.
    if (key.ucVirtualKey == VK_PACKET || key.ucVirtualKey == VK_PROCESSKEY) {
        m_bKeySent = false;
    } else if (bDown) {
        m_bKeySent = true;
        m_heldKeys.insert(key.Value());
        Send(Kind::KeyDown, key.Value());
    } else if (m_heldKeys.erase(key.Value())) {
        m_bKeySent = key.ucVirtualKey == VK_MENU; // Letting go of Alt types the code entered on the number pad.
        Send(Kind::KeyUp, key.Value());
    }
}

ruxret CRecorder::enable_mouse(uint32_t bEnable)
{
    m_bMouse = bEnable;
    return rux_ok;
}

ruxret CRecorder::enable_keyboard(uint32_t bEnable)
{
    m_bKeyboard = bEnable;
    return rux_ok;
}

ruxret CRecorder::set_clip(uint32_t ulFormat, const void* pData, uint32_t ulLen)
{
    if (!m_pSink || ulFormat != rux_clip_text || !pData || ulLen == 0 || ulLen > kMaxClipboardBytes)
        return rux_error;
    return ResultOf(m_pContext->windows.Post(
        [strText = std::string(static_cast<const char*>(pData), ulLen)] { WriteClipboardText(strText); }));
}

void CRecorder::Send(Kind kind, uint32_t ulValue) const
{
    // After Stop nobody is left to hear of it.
    (void)m_pContext->events.Post(
        [pSink = m_pSink, ulAppData = m_ulAppData, block = WriteControlBlock({kind, ulValue, m_position})] {
            pSink->on_control_data(block.data(), block.size(), ulAppData);
        });
}

} // namespace vantu::rux
