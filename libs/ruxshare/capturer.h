#pragma once

#include "core/os/library.h"
#include "ruxshare/capture/border.h"
#include "ruxshare/capture/capture_loop.h"
#include "ruxshare/common/object.h"
#include "ruxshare/rux_ptr.h"

namespace vantu::rux {

class CWiredDevice;

// The sharing side. It keeps the owner's choices and hands them to the capture loop; the owner serialises its calls.
class CCapturer final : public CObject<rux_capturer, rux_captured_data, rux_refresh>
{
public:
    CCapturer();
    ~CCapturer() override;

    ruxret queryinterface(uint32_t id, void** ppObject) override;

    ruxret init(const rux_init_param* pParam) override;
    ruxret uninit() override;
    ruxret start(const rux_capturer_start* pParam) override;
    ruxret stop() override;
    [[nodiscard]] bool set_caps(uint32_t ulCap, uintptr_t value) override;
    [[nodiscard]] bool share_device(const rux_device_name* pMonitor) override;
    [[nodiscard]] bool share_window(rux_window hWindow) override;
    [[nodiscard]] bool share_frame(const rux_edges* pFrame) override;
    [[nodiscard]] bool share_process(uint32_t ulProcessId, uint32_t bActiveWindowOnly) override;
    [[nodiscard]] bool share_data(rux_sharing_data** ppData) override;
    [[nodiscard]] bool share_wifi_device(rux_mirror_server* pServer) override;
    [[nodiscard]] bool share_wired_device() override;
    [[nodiscard]] bool pause() override;
    [[nodiscard]] bool resume(bool bActiveWindowOnly) override;
    ruxret get_annotation(rux_annotation** ppAnnotation, void** ppUnused) override;
    [[nodiscard]] bool get_control_player(rux_control_player** ppPlayer) override;
    ruxret get_mirror_server(rux_mirror_server** ppServer) override;

    ruxret set_sink(rux_captured_data_sink* pSink) override;
    ruxret set_region(const rux_rect* pRegion) override;

private:
    [[nodiscard]] bool ShareScreen(const ScreenShare::Target& target);
    [[nodiscard]] bool ShareSource(std::shared_ptr<CSource> pSource, const ScreenShare::Target& target = {});
    [[nodiscard]] bool SetFrameRate(uintptr_t frameRate);
    [[nodiscard]] bool SetFilterObject(const rux_filter* pFilter);
    [[nodiscard]] bool SetFlag(bool& bFlag, bool bValue);
    [[nodiscard]] bool SetPaused(bool bPaused);
    void DisableComposition(bool bDisable);
    void UpdateBorder();
    void Apply();

    // Both exist between init and uninit.
    ContextPtr m_pContext;
    std::unique_ptr<CCaptureLoop> m_pLoop;

    CCaptureLoop::Settings m_settings;
    ScreenShare m_share;
    bool m_bCaptureLayered = false;
    bool m_bBorderWanted = false;
    bool m_bCompositionDisabled = false;
    CLibrary m_compositor;

    // What feeds the source, when the library does that itself.
    RuxPtr<rux_mirror_server> m_pOwnServer;
    std::unique_ptr<CWiredDevice> m_pWiredDevice;

    std::unique_ptr<CBorder> m_pBorder; // The window thread's.
};

} // namespace vantu::rux
