#include "ruxshare/control/player.h"

#include "ruxshare/control/clipboard.h"

#include <algorithm>

namespace vantu::rux {
namespace {

using Kind = ControlEvent::Kind;

constexpr UINT kClipboardPollMs = 100;

void SendMouse(DWORD dwFlags, DWORD dwData = 0, LONG dx = 0, LONG dy = 0)
{
    INPUT input{.type = INPUT_MOUSE, .mi = {dx, dy, dwData, dwFlags, 0, kReplayedInput}};
    SendInput(1, &input, sizeof(input));
}

void SendKeyboard(WORD wVirtualKey, WORD wScanCode, DWORD dwFlags)
{
    INPUT input{.type = INPUT_KEYBOARD, .ki = {wVirtualKey, wScanCode, dwFlags, 0, kReplayedInput}};
    SendInput(1, &input, sizeof(input));
}

void MovePointer(const VantuPoint& point)
{
    // Absolute positions run from 0 to 65535 across the desktop. The middle of a pixel survives any rounding.
    const auto normalise = [](int32_t lOffset, int32_t lExtent) {
        constexpr int64_t kRange = 65536;
        return static_cast<LONG>((lOffset * kRange + kRange / 2) / lExtent);
    };
    const VantuRect rcScreen = VirtualScreen();
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK, 0,
              normalise(point.x - rcScreen.x, rcScreen.width), normalise(point.y - rcScreen.y, rcScreen.height));
}

void SendButton(uint32_t ulButton, bool bDown)
{
    struct Codes
    {
        DWORD dwDown, dwUp, dwData;
    };
    constexpr Codes kCodes[kMouseButtonCount] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0},
                                                 {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0},
                                                 {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0},
                                                 {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1},
                                                 {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2}};
    // The system swaps injected buttons for a left-handed user, like those of the mouse.
    if (ulButton <= static_cast<uint32_t>(MouseButton::Right) && GetSystemMetrics(SM_SWAPBUTTON))
        ulButton ^= 1;
    SendMouse(bDown ? kCodes[ulButton].dwDown : kCodes[ulButton].dwUp, kCodes[ulButton].dwData);
}

void SendKey(uint32_t ulKey, bool bDown)
{
    const Key key = Key::FromValue(ulKey);
    SendKeyboard(key.ucVirtualKey, key.ucScanCode,
                 (key.bExtended ? KEYEVENTF_EXTENDEDKEY : 0) | (bDown ? 0 : KEYEVENTF_KEYUP));
}

// Only to a layout that is installed here.
void RequestLayout(HWND hWnd, uint32_t ulLayout)
{
    constexpr int kMaxLayouts = 64;
    HKL layouts[kMaxLayouts];
    for (const HKL hLayout : std::span(layouts, GetKeyboardLayoutList(kMaxLayouts, layouts))) {
        if (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hLayout)) == ulLayout)
            PostMessageW(hWnd, WM_INPUTLANGCHANGEREQUEST, 0, reinterpret_cast<LPARAM>(hLayout));
    }
}

} // namespace

ruxret CPlayer::create(rux_window, rux_remote_control_sink* pSink, uint32_t ulAppData)
{
    if (m_pSink || !pSink)
        return rux_error;
    m_pSink = pSink;
    m_ulAppData = ulAppData;
    return rux_ok;
}

ruxret CPlayer::destroy()
{
    stop();
    m_pSink = nullptr;
    m_pContext->events.Flush();
    return rux_ok;
}

ruxret CPlayer::start()
{
    if (!m_pSink)
        return rux_error;
    SetStarted(true);
    return rux_ok;
}

ruxret CPlayer::stop()
{
    for (const uint32_t ulButton : std::exchange(m_heldButtons, {}))
        SendButton(ulButton, false);
    for (const uint32_t ulKey : std::exchange(m_heldKeys, {}))
        SendKey(ulKey, false);
    SetStarted(false);
    return rux_ok;
}

void CPlayer::SetStarted(bool bStarted)
{
    if (std::exchange(m_bStarted, bStarted) == bStarted)
        return;
    UpdateClipboardWatch();
    // After Stop nobody is left to hear of it.
    (void)m_pContext->events.Post([pSink = m_pSink, bStarted] { pSink->on_control_state(bStarted); });
}

ruxret CPlayer::playback(const void* pData, uint32_t ulLen)
{
    if (!m_bStarted || !pData)
        return rux_error;
    const std::optional<ControlEvent> event = ReadControlBlock({static_cast<const uint8_t*>(pData), ulLen});
    if (!event)
        return rux_error;

    if (event->kind < Kind::KeyDown)
        PlayMouse(*event, m_pContext->Share());
    else
        PlayKeyboard(*event, m_pContext->Share());
    return rux_ok;
}

void CPlayer::PlayMouse(const ControlEvent& event, const ScreenShare& share)
{
    const VantuRect rcArea = share.Area().value_or(VantuRect{});
    const VantuPoint point{rcArea.x + std::max(0, std::min(event.position.x, rcArea.width - 1)),
                           rcArea.y + std::max(0, std::min(event.position.y, rcArea.height - 1))};
    const bool bOnShare = Contains(rcArea, point) && Contains(VirtualScreen(), point) && share.ShowsPoint(point);
    if (bOnShare)
        MovePointer(point);

    if (event.kind == Kind::ButtonUp && m_heldButtons.erase(event.ulValue))
        SendButton(event.ulValue, false);
    if (!bOnShare)
        return;
    if (event.kind == Kind::ButtonDown && m_heldButtons.insert(event.ulValue).second)
        SendButton(event.ulValue, true);
    if (event.kind == Kind::Wheel || event.kind == Kind::SideWheel)
        SendMouse(event.kind == Kind::Wheel ? MOUSEEVENTF_WHEEL : MOUSEEVENTF_HWHEEL, event.ulValue);
}

void CPlayer::PlayKeyboard(const ControlEvent& event, const ScreenShare& share)
{
    if (event.kind == Kind::KeyUp && m_heldKeys.erase(event.ulValue))
        SendKey(event.ulValue, false);

    const HWND hForeground = GetForegroundWindow();
    if (!share.Shows(hForeground))
        return;
    if (event.kind == Kind::KeyDown) {
        m_heldKeys.insert(event.ulValue);
        SendKey(event.ulValue, true);
    } else if (event.kind == Kind::Character) {
        SendKeyboard(0, static_cast<WORD>(event.ulValue), KEYEVENTF_UNICODE);
        SendKeyboard(0, static_cast<WORD>(event.ulValue), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
    } else if (event.kind == Kind::Layout && hForeground) {
        RequestLayout(hForeground, event.ulValue);
    }
}

ruxret CPlayer::enable_clipboard(uint32_t bEnable)
{
    m_bClipboard = bEnable;
    UpdateClipboardWatch();
    return rux_ok;
}

void CPlayer::UpdateClipboardWatch()
{
    const bool bWatch = m_bStarted && m_bClipboard;
    if (bWatch == (m_pClipboardWatch != nullptr))
        return;
    m_pContext->windows.Invoke([&] {
        // What was copied before the viewer had control stays private.
        m_dwClipboardSequence = GetClipboardSequenceNumber();
        m_strClipboard.clear();
        m_pClipboardWatch =
            bWatch ? std::make_unique<CTicker>(kClipboardPollMs, [this] { CheckClipboard(); }) : nullptr;
    });
}

void CPlayer::CheckClipboard()
{
    const DWORD dwSequence = GetClipboardSequenceNumber();
    const std::optional<std::string> text = dwSequence != m_dwClipboardSequence ? ReadClipboardText() : std::nullopt;
    if (!text)
        return;
    m_dwClipboardSequence = dwSequence;
    if (std::exchange(m_strClipboard, *text) == *text || text->empty())
        return;
    // After Stop nobody is left to hear of it.
    (void)m_pContext->events.Post([pSink = m_pSink, ulAppData = m_ulAppData, strText = *text] {
        pSink->on_control_data(strText.data(), static_cast<uint32_t>(strText.size()), ulAppData);
    });
}

} // namespace vantu::rux
