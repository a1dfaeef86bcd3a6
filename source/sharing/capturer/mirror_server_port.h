/*
 * Lets the host run a mirror server through the ruxshare library and receives the library's
 * messages about it. The operations share one owned library object, which m_cs guards, while the
 * host's sink sits apart in an atomic. CRuxSink supplies the reference counting and interface
 * lookup for the private on_ms_message side, and the virtual base supplies the lock and the trace
 * name shared with the rest of the component.
 */
#pragma once

#include "sharing/capturer/capturer_base.h"
#include "vantu/sharing_mirror_server.h"

#include <atomic>

namespace vantu {

// The capturer's IASCapturer_MirrorServer.
class CMirrorServerPort : public IASCapturer_MirrorServer, CRuxSink<rux_ms_sink>, protected virtual CCapturerBase
{
public:
    KvResult MirrorServerCreate(IASCapturer_MirrorServerSink* pSink) override;
    KvResult MirrorServerDestroy() override;
    KvResult MirrorServerStart(uint8_t not_publish_service) override;
    KvResult MirrorServerStop() override;
    KvResult MirrorServerPublish(uint8_t pub) override;
    KvResult MirrorServerShow(uint8_t bShow) override;
    KvResult MirrorServerSetScreenRect(const VantuRect* pRect) override;
    KvResult MirrorServerCreateVideoWindow(uint32_t* pIdx, const VantuRect* pRect) override;
    KvResult MirrorServerAttachVideoWindow(uint32_t idx) override;
    KvResult MirrorServerDetachVideoWindow(uint32_t idx) override;
    KvResult MirrorServerDestroyVideoWindow(uint32_t idx) override;
    KvResult MirrorServerMoveVideoWindow(uint32_t idx, const VantuRect* pRect) override;
    KvResult MirrorServerSuppressPasswordWindow(uint8_t suppress) override;
    KvResult MirrorServerSetPresentID(const char* szId) override;
    KvResult MirrorServerSetServiceName(const char* szName, uint32_t ulLen) override;

protected:
    // Under the lock; null when there is none.
    rux_mirror_server* MirrorServer() const VANTU_REQUIRES(m_cs) { return m_pruxmirrorserver.get(); }
    // Not under the lock.
    void UninitMirrorServer();

private:
    ruxret on_ms_message(uint32_t ulMsg, const void* pData, uint32_t ulLen) override;

    [[nodiscard]] bool CreateMirrorServerObject() VANTU_REQUIRES(m_cs);
    // Hands ownership to the caller and carries no lock requirement, unlike
    // CreateMirrorServerObject, which needs m_cs held.
    RuxPtr<rux_mirror_server> TakeMirrorServer();
    template <class Operation, class... Args>
    [[nodiscard]] KvResult CallServer(const TraceSite& site, const char* szCall, Operation operation, Args... args);
    // Fits library calls that take nothing but a window index. Creating or moving a window also
    // needs a rectangle, so neither matches pfnCall's signature.
    [[nodiscard]] KvResult CallForWindow(const char* szOperation, const char* szCall,
                                         ruxret (rux_mirror_server::*pfnCall)(uint32_t), uint32_t idx);
    [[nodiscard]] KvResult Set(const TraceSite& site, rux_ms_setting setting, uint32_t ulValue, const char* szText,
                               uint32_t ulLen);

    RuxPtr<rux_mirror_server> m_pruxmirrorserver VANTU_GUARDED_BY(m_cs);
    // Atomic rather than guarded by m_cs, so that it can be read without the lock, under which
    // host sinks must not be called.
    std::atomic<IASCapturer_MirrorServerSink*> m_pMirrorSink = nullptr;
};

} // namespace vantu
