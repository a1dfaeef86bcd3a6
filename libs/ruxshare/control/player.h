#pragma once

#include "ruxshare/common/context.h"
#include "ruxshare/common/object.h"
#include "ruxshare/common/window.h"
#include "ruxshare/control/control_block.h"

#include <set>

namespace vantu::rux {

// Replays a viewer's input on the shared part of the desktop, and reports what is copied to the clipboard meanwhile.
// The capturer serialises its calls.
class CPlayer final : public CObject<rux_control_player>
{
public:
    explicit CPlayer(ContextPtr pContext) : m_pContext(std::move(pContext)) {}
    ~CPlayer() override { stop(); }

    ruxret create(rux_window hUnused, rux_remote_control_sink* pSink, uint32_t ulAppData) override;
    ruxret destroy() override;
    ruxret start() override;
    ruxret stop() override;
    ruxret playback(const void* pData, uint32_t ulLen) override;
    ruxret enable_clipboard(uint32_t bEnable) override;

private:
    void SetStarted(bool bStarted);
    void PlayMouse(const ControlEvent& event, const ScreenShare& share);
    void PlayKeyboard(const ControlEvent& event, const ScreenShare& share);
    void UpdateClipboardWatch();
    void CheckClipboard();

    const ContextPtr m_pContext;
    rux_remote_control_sink* m_pSink = nullptr;
    uint32_t m_ulAppData = 0;
    bool m_bStarted = false;
    bool m_bClipboard = false;
    std::set<uint32_t> m_heldButtons;
    std::set<uint32_t> m_heldKeys;

    // The window thread's.
    DWORD m_dwClipboardSequence = 0;
    std::string m_strClipboard;
    std::unique_ptr<CTicker> m_pClipboardWatch;
};

} // namespace vantu::rux
