#pragma once

#include "ruxshare/common/context.h"
#include "ruxshare/common/object.h"
#include "ruxshare/control/control_block.h"

#include <set>

namespace vantu::rux {

// Turns the messages of a view's window into control blocks. The view serialises its calls.
class CRecorder final : public CObject<rux_recorder>
{
public:
    explicit CRecorder(ContextPtr pContext) : m_pContext(std::move(pContext)) {}

    ruxret create(rux_window hWindow, rux_remote_control_sink* pSink, uint32_t ulAppData) override;
    ruxret destroy() override;
    ruxret start() override;
    ruxret stop() override;
    ruxret set_mapping(const rux_rect* pLogical, const rux_rect* pDestination) override;
    ruxret mouse_input(const void* pMsg) override;
    ruxret keyboard_input(const void* pMsg) override;
    ruxret enable_mouse(uint32_t bEnable) override;
    ruxret enable_keyboard(uint32_t bEnable) override;
    ruxret set_clip(uint32_t ulFormat, const void* pData, uint32_t ulLen) override;

private:
    void SetStarted(bool bStarted);
    VantuPoint ToLogical(const VantuPoint& point) const;
    void FollowButtons(WORD wHeld, bool bMayPress);
    void OnKey(const MSG& msg, bool bDown);
    void Send(ControlEvent::Kind kind, uint32_t ulValue = 0) const;

    const ContextPtr m_pContext;
    HWND m_hWindow = nullptr;
    rux_remote_control_sink* m_pSink = nullptr;
    uint32_t m_ulAppData = 0;
    bool m_bStarted = false;
    bool m_bMouse = false;
    bool m_bKeyboard = false;

    VantuRect m_rcLogical{};
    VantuRect m_rcDestination{};
    VantuPoint m_position{};
    WORD m_wHeldButtons = 0; // MK_ flags
    std::set<uint32_t> m_heldKeys;
    bool m_bKeySent = false; // The characters that follow come from a key that the sharer presses too.
};

} // namespace vantu::rux
