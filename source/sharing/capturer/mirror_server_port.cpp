/*
 * Runs the library's mirror server for the host and turns its messages into calls on the host's
 * sink. MirrorServerCreate must come first; operations on the server then go through CallServer,
 * which takes the lock, checks that a server exists and calls it. Creation sets the pairing mode
 * and window styles before the server is stored. Destroying takes the server out under the lock
 * and ends it outside. Messages arrive at on_ms_message, which takes no lock itself.
 */
#include "sharing/capturer/mirror_server_port.h"

#include <cstring>
#include <optional>

namespace vantu {
namespace {

// Upper bound for both device messages; the lower bound differs, 1 for a connect and 0 for a
// disconnect.
constexpr uint32_t kLastDeviceEventType = 2;

bool CheckServer(const TraceSite& site, const char* szCall, ruxret result)
{
    if (result != rux_ok)
        site.Error("m_pruxmirrorserver->%s failed! ruxret = %d.", szCall, result);
    return result == rux_ok;
}

// Stops at the first setting the library refuses; the caller then destroys the server instead of
// keeping it half configured.
bool Configure(const TraceSite& site, rux_mirror_server& server)
{
    return CheckServer(site, "set_server_settings",
                       server.set_server_settings(ms_setting_pairing, ms_pairing_random_code, nullptr, 0)) &&
           CheckServer(site, "set_window_style",
                       server.set_window_style(ms_window_screen, ms_style_borderless | ms_style_keep_aspect)) &&
           CheckServer(site, "set_window_style",
                       server.set_window_style(ms_window_password, ms_style_borderless | ms_style_topmost));
}

bool CheckLength(const TraceSite& site, const char* szMsg, bool bValid, uint32_t ulLen)
{
    if (!bValid)
        site.Error("invalid len of %s msg!  len = %u.", szMsg, ulLen);
    return bValid;
}

// Gives the type, or nothing, traced, when the data is null, shorter than four bytes or out of
// range. Longer data is accepted and only its first four bytes are read. Type 0 passes for a
// disconnect but not for a connect, and 3 passes for neither.
std::optional<uint32_t> ReadEventType(const TraceSite& site, const char* szMsg, const void* pData, uint32_t ulLen,
                                      uint32_t ulFirstType)
{
    uint32_t ulType = 0;
    if (!CheckLength(site, szMsg, pData && ulLen >= sizeof(ulType), ulLen))
        return std::nullopt;
    // Copied rather than cast, since a void pointer carries no promise of alignment.
    std::memcpy(&ulType, pData, sizeof(ulType));
    if (ulType >= ulFirstType && ulType <= kLastDeviceEventType)
        return ulType;
    site.Error("%s msg unknown type!  type = %d.", szMsg, ulType);
    return std::nullopt;
}

} // namespace

template <class Operation, class... Args>
KvResult CMirrorServerPort::CallServer(const TraceSite& site, const char* szCall, Operation operation, Args... args)
{
    // Held from the check through the call, so TakeMirrorServer cannot remove the server between
    // the two.
    const CAutoLock lock(m_cs);
    return OkOrFailed(CheckPresent(site, "m_pruxmirrorserver", MirrorServer()) &&
                      CheckServer(site, szCall, (MirrorServer()->*operation)(args...)));
}

// Serves the operations whose only argument is a window index; szOperation names the host's call
// in the traces and szCall the library's.
KvResult CMirrorServerPort::CallForWindow(const char* szOperation, const char* szCall,
                                          ruxret (rux_mirror_server::*pfnCall)(uint32_t), uint32_t idx)
{
    const TraceSite site = Site(szOperation);
    site.Info("idx = %u", idx);
    return CallServer(site, szCall, pfnCall, idx);
}

KvResult CMirrorServerPort::Set(const TraceSite& site, rux_ms_setting setting, uint32_t ulValue, const char* szText,
                                uint32_t ulLen)
{
    return CallServer(site, "set_server_settings", &rux_mirror_server::set_server_settings, setting, ulValue, szText,
                      ulLen);
}

KvResult CMirrorServerPort::MirrorServerCreate(IASCapturer_MirrorServerSink* pSink)
{
    const TraceSite site = Site("MirrorServerCreate");
    site.Info("pSink = %p", pSink);

    const CAutoLock lock(m_cs);
    if (m_pruxmirrorserver) {
        // Reported as success all the same: the existing server stays, and so does its sink, as
        // the new pSink is not taken over.
        site.Error("already created!");
        return kOk;
    }
    // Set before the server exists, so that messages sent during its creation already reach the
    // host. A failure below clears it again.
    m_pMirrorSink = pSink;
    if (CreateMirrorServerObject())
        return kOk;
    m_pMirrorSink = nullptr;
    site.Error("CreateMirrorServerObject failed!");
    return kFailed;
}

bool CMirrorServerPort::CreateMirrorServerObject()
{
    const TraceSite site = Site("CreateMirrorServerObject");
    RuxPtr<rux_mirror_server> pServer;
    m_pruxcapturer->get_mirror_server(RuxOut(pServer));
    if (!CheckPresent(site, "m_pruxmirrorserver", pServer.get()) ||
        !CheckServer(site, "create_ms", pServer->create_ms(this)))
        return false;
    if (!Configure(site, *pServer)) {
        // Needed here but not above, because create_ms has succeeded by now.
        pServer->destroy_ms();
        return false;
    }
    // Stored last, so a failure leaves m_pruxmirrorserver empty and a later create can try again.
    m_pruxmirrorserver = std::move(pServer);
    return true;
}

// For destroying it outside the lock: that waits for the sink, which may be calling us.
RuxPtr<rux_mirror_server> CMirrorServerPort::TakeMirrorServer()
{
    const CAutoLock lock(m_cs);
    return std::move(m_pruxmirrorserver);
}

KvResult CMirrorServerPort::MirrorServerDestroy()
{
    Site("MirrorServerDestroy").Info(".");
    // Without a server this does nothing and still succeeds, so the host may call it twice.
    if (const RuxPtr<rux_mirror_server> pServer = TakeMirrorServer())
        pServer->destroy_ms();
    return kOk;
}

void CMirrorServerPort::UninitMirrorServer()
{
    // Cleared first, so messages that the server sends while it stops find no sink and are
    // dropped.
    m_pMirrorSink = nullptr;
    if (const RuxPtr<rux_mirror_server> pServer = TakeMirrorServer()) {
        pServer->stop_ms();
        pServer->destroy_ms();
    }
}

KvResult CMirrorServerPort::MirrorServerStart(uint8_t not_publish_service)
{
    const TraceSite site = Site("MirrorServerStart");
    site.Info("not_publish_service = %d", not_publish_service);
    // Any nonzero byte counts as true, so 2 acts like 1.
    return CallServer(site, "start_ms", &rux_mirror_server::start_ms, not_publish_service != 0);
}

KvResult CMirrorServerPort::MirrorServerStop()
{
    const TraceSite site = Site("MirrorServerStop");
    site.Info(".");
    return CallServer(site, "stop_ms", &rux_mirror_server::stop_ms);
}

KvResult CMirrorServerPort::MirrorServerPublish(uint8_t pub)
{
    const TraceSite site = Site("MirrorServerPublish");
    site.Info("pub = %d", pub);
    return CallServer(site, "publish_ms", &rux_mirror_server::publish_ms, pub);
}

KvResult CMirrorServerPort::MirrorServerShow(uint8_t bShow)
{
    const TraceSite site = Site("MirrorServerShow");
    site.Info("bShow = %d", bShow);
    return CallServer(site, "show_ms", &rux_mirror_server::show_ms, bShow);
}

KvResult CMirrorServerPort::MirrorServerSetScreenRect(const VantuRect* pRect)
{
    const TraceSite site = Site("MirrorServerSetScreenRect");
    // Must come before the trace and the call, as both dereference pRect.
    if (!pRect)
        return RefuseEmpty(site, "rect");
    site.Info("rect = (%d,%d),(%d,%d)", pRect->x, pRect->y, pRect->width, pRect->height);
    return CallServer(site, "set_screen_rect", &rux_mirror_server::set_screen_rect, *pRect);
}

KvResult CMirrorServerPort::MirrorServerCreateVideoWindow(uint32_t* pIdx, const VantuRect* pRect)
{
    const TraceSite site = Site("MirrorServerCreateVideoWindow");
    if (!pIdx || !pRect)
        return RefuseEmpty(site, pIdx ? "rect" : "idx");
    site.Info("rect = (%d,%d),(%d,%d)", pRect->x, pRect->y, pRect->width, pRect->height);

    // The library writes to a local, so *pIdx stays as it was when the call fails.
    uint32_t idx = 0;
    const KvResult result =
        CallServer(site, "create_video_window", &rux_mirror_server::create_video_window, &idx, *pRect);
    if (result == kOk)
        *pIdx = idx;
    return result;
}

KvResult CMirrorServerPort::MirrorServerAttachVideoWindow(uint32_t idx)
{
    return CallForWindow("MirrorServerAttachVideoWindow", "attach_video_window",
                         &rux_mirror_server::attach_video_window, idx);
}

KvResult CMirrorServerPort::MirrorServerDetachVideoWindow(uint32_t idx)
{
    return CallForWindow("MirrorServerDetachVideoWindow", "detach_video_window",
                         &rux_mirror_server::detach_video_window, idx);
}

KvResult CMirrorServerPort::MirrorServerDestroyVideoWindow(uint32_t idx)
{
    return CallForWindow("MirrorServerDestroyVideoWindow", "destroy_video_window",
                         &rux_mirror_server::destroy_video_window, idx);
}

KvResult CMirrorServerPort::MirrorServerMoveVideoWindow(uint32_t idx, const VantuRect* pRect)
{
    const TraceSite site = Site("MirrorServerMoveVideoWindow");
    if (!pRect)
        return RefuseEmpty(site, "rect");
    site.Info("idx = %u rect = (%d,%d),(%d,%d)", idx, pRect->x, pRect->y, pRect->width, pRect->height);
    return CallServer(site, "move_video_window", &rux_mirror_server::move_video_window, idx, *pRect);
}

KvResult CMirrorServerPort::MirrorServerSuppressPasswordWindow(uint8_t suppress)
{
    const TraceSite site = Site("MirrorServerSuppressPasswordWindow");
    site.Info("suppress = %d", suppress);
    // Reaches the library as 0 or 1, whatever nonzero byte was given.
    return Set(site, ms_setting_suppress_password_window, suppress != 0, nullptr, 0);
}

KvResult CMirrorServerPort::MirrorServerSetPresentID(const char* szId)
{
    const TraceSite site = Site("MirrorServerSetPresentID");
    if (!szId)
        return RefuseEmpty(site, "id");
    site.Info("id = %s", szId);
    // The length includes the closing zero, so an id of two characters is sent with length 3.
    return Set(site, ms_setting_present_id, 0, szId, static_cast<uint32_t>(std::strlen(szId) + 1));
}

KvResult CMirrorServerPort::MirrorServerSetServiceName(const char* szName, uint32_t ulLen)
{
    const TraceSite site = Site("MirrorServerSetServiceName");
    if (!szName)
        return RefuseEmpty(site, "name");
    // Only the length is traced: the name comes with its own length, and nothing here needs it to
    // end in a zero.
    site.Info("len = %u", ulLen);
    return Set(site, ms_setting_service_name, 0, szName, ulLen);
}

ruxret CMirrorServerPort::on_ms_message(uint32_t ulMsg, const void* pData, uint32_t ulLen)
{
    // Read once, so the null check and the calls below use the same pointer even if
    // UninitMirrorServer clears the member meanwhile.
    IASCapturer_MirrorServerSink* const pSink = m_pMirrorSink;
    if (!pSink)
        return rux_ok;

    const TraceSite site = Site("on_ms_message");
    // The sink's answers are not looked at.
    switch (ulMsg) {
    case ms_msg_started: (void)pSink->OnMsMessage20(); break;
    case ms_msg_pairing_code: (void)pSink->OnMsMessage22(pData, ulLen); break;
    case ms_msg_window_shown: (void)pSink->OnMsMessage25(); break;
    case ms_msg_window_hidden: (void)pSink->OnMsMessage26(); break;
    case ms_msg_service_published:
        // The size must match exactly, because the data is read as this struct. The sink gets the
        // sizes of the two fields, not the lengths of the texts in them.
        if (CheckLength(site, "ms_msg_service_published", pData && ulLen == sizeof(rux_ms_service), ulLen)) {
            const auto& service = *static_cast<const rux_ms_service*>(pData);
            (void)pSink->OnServicePublished(service.name, sizeof(service.name), service.address,
                                            sizeof(service.address));
        }
        break;
    case ms_msg_device_connected:
        if (const std::optional<uint32_t> type = ReadEventType(site, "ms_msg_device_connected", pData, ulLen, 1))
            (void)pSink->OnDeviceConnected(*type);
        break;
    case ms_msg_device_disconnected:
        if (const std::optional<uint32_t> type = ReadEventType(site, "ms_msg_device_disconnected", pData, ulLen, 0))
            (void)pSink->OnDeviceDisconnected(*type);
        break;
    default: site.Error("undefined msg!  msg = %u.", ulMsg); break;
    }
    // Malformed and unknown messages are traced but still answered with rux_ok.
    return rux_ok;
}

} // namespace vantu
