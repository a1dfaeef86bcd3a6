#pragma once

#include "core/component.h"
#include "core/global_share.h"
#include "core/libraries/rux_share_wrapper.h"
#include "sharing/annotation/as_annoter.h"
#include "sharing/capturer/captured_data_sink.h"
#include "sharing/capturer/control_player_port.h"
#include "sharing/capturer/external_source_port.h"
#include "sharing/capturer/mirror_server_port.h"

namespace vantu {

// The source of a share. It has no thread: the host's calls go to the library's capturer under one lock, and the
// library's come back on its own threads without it. Each further interface is a class of its own.
class CASCapturer final : public CComponent<COutputPort<IASCapturer, CASOutput>, IASCapturer_Misc, CExternalSourcePort,
                                            CControlPlayerPort, CASAnnoter, CMirrorServerPort, IASCapturerWin>,
                          CRuxSink<rux_sharing_sink>,
                          protected virtual CCapturerBase
{
public:
    [[nodiscard]] static KvResult CreateInstance(bool bFlag, IASCapturerObserver_RealTime* pObserver,
                                                 IASCapturer** ppOut);
    // Before the capturer is shared, and so without the lock.
    [[nodiscard]] bool Init(bool bFlag, IASCapturerObserver_RealTime* pObserver) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult Share(const ASShareInfo* pInfo) override;
    KvResult Start(uint32_t ulUserid, uint32_t ulFramePerSec, bool bPaused) override;
    KvResult Stop() override;
    KvResult Pause() override;
    KvResult Resume(bool active_win_only) override;
    KvResult PauseSupply() override;
    KvResult ResumeSupply() override;
    KvResult SetFrameRate(uint32_t ulFramePerSec) override;
    KvResult Suspend(uint8_t bValue) override;
    KvResult SetVideoCapture(uint8_t bSet) override;
    KvResult EnableFilter(uint8_t bEnable) override;
    KvResult EnableBorder(uint8_t bEnable) override;
    KvResult SetFilterObject(uint32_t mode, uint32_t type, void* obj) override;

    KvResult SetRefreshRect(const ASRgn* prgn) override;
    KvResult DisableAero(uint8_t bDisable) override;

private:
    void OnFinalRelease() override { Uninit(); }
    TraceSite Site(const char* szOperation) const override { return {this, "CASCapturer", szOperation}; }
    bool IsSharer() const override { return true; }
    RuxPtr<rux_annotation> FetchAnnoObject(const TraceSite& site) VANTU_REQUIRES(m_cs) override;
    ruxret on_sharing_msg(uint32_t ulMsg, uint32_t wParam, uintptr_t lParam, uint32_t ulAppData) override;

    // A step of Init, and so without the lock.
    [[nodiscard]] bool CreateLibraryCapturer(const TraceSite& site, bool bFlag) VANTU_NO_THREAD_SAFETY_ANALYSIS;
    // After the last reference has gone, and so without the lock.
    void Uninit() VANTU_NO_THREAD_SAFETY_ANALYSIS;
    [[nodiscard]] KvResult ShareDevice(const TraceSite& site, const char* szDevice) VANTU_REQUIRES(m_cs);
    [[nodiscard]] bool ShareWindow(const TraceSite& site, WindowHandle hWindow) VANTU_REQUIRES(m_cs);
    [[nodiscard]] bool ShareFrame(const TraceSite& site, const ASRgn& rgn) VANTU_REQUIRES(m_cs);
    [[nodiscard]] bool ShareProcess(const TraceSite& site, const ASShareInfo::Process& proc) VANTU_REQUIRES(m_cs);
    [[nodiscard]] bool ShareWifiDevice(const TraceSite& site, bool bThroughServer) VANTU_REQUIRES(m_cs);
    [[nodiscard]] bool ShareWiredDevice(const TraceSite& site) VANTU_REQUIRES(m_cs);
    [[nodiscard]] KvResult SetCaps(const TraceSite& site, rux_cap cap, uintptr_t value);
    [[nodiscard]] KvResult SetSwitch(const char* szOperation, const char* szArgument, rux_cap cap, uint32_t ulValue);

    CSharedService<CRuxShareWrapper> m_pRuxShareWrapper;
    RuxPtr<rux_refresh> m_pRefresh; // Fixed by Init; the library need not have one.
    bool m_bStarted VANTU_GUARDED_BY(m_cs) = false;
    CCapturedDataSink::ObserverRef m_pObserver = nullptr;
    CCapturedDataSink m_dataSink{this, m_output, m_pObserver};
};

} // namespace vantu
