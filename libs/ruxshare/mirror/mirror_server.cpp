#include "ruxshare/mirror/mirror_server.h"

#include "core/os/windows/text.h"

#include <wincrypt.h>

#include <algorithm>

namespace vantu::rux {
namespace {

// Guessing gets nowhere when the code changes after this many attempts.
constexpr uint32_t kMaxWrongCodes = 5;
constexpr size_t kMaxVideoWindows = 16;

enum Disconnection : uint32_t
{
    kDeviceLeft = 0,
    kConnectionEnded = 1,
    kProtocolBroken = 2,
};

std::optional<std::string> RandomCode()
{
    HCRYPTPROV hProvider = 0;
    if (!CryptAcquireContextW(&hProvider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return std::nullopt;
    uint64_t ullRandom = 0;
    const bool bRandom = CryptGenRandom(hProvider, sizeof(ullRandom), reinterpret_cast<BYTE*>(&ullRandom));
    CryptReleaseContext(hProvider, 0);

    std::string strCode;
    for (; strCode.size() < CMirrorSession::kCodeLength; ullRandom /= 10)
        strCode += static_cast<char>('0' + ullRandom % 10);
    return bRandom ? std::optional(strCode) : std::nullopt;
}

bool AssignText(std::string& strText, const void* pData, uint32_t ulLen)
{
    const auto* pText = static_cast<const char*>(pData);
    if (pText)
        strText.assign(pText, std::find(pText, pText + ulLen, '\0'));
    return pText != nullptr;
}

bool HasArea(const VantuRect& rect)
{
    return rect.width > 0 && rect.height > 0;
}

} // namespace

CMirrorServer::CMirrorServer(ContextPtr pContext) : m_pContext(std::move(pContext))
{
    m_layout.rcScreen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

template <class Change>
ruxret CMirrorServer::Update(Change change)
{
    const CAutoLock lock(m_cs);
    if (!m_bCreated || !change())
        return rux_error;
    PostLayout();
    return rux_ok;
}

ruxret CMirrorServer::UpdateVideoWindow(uint32_t ulIndex, const std::function<void(MirrorLayout::VideoWindow&)>& change)
{
    return Update([&]() VANTU_REQUIRES(m_cs) {
        const auto found = m_layout.videoWindows.find(ulIndex);
        if (found != m_layout.videoWindows.end())
            change(found->second);
        return found != m_layout.videoWindows.end();
    });
}

ruxret CMirrorServer::create_ms(rux_ms_sink* pSink)
{
    const CAutoLock lock(m_cs);
    if (m_bCreated)
        return rux_error;
    m_pSink = pSink;
    m_bCreated = m_pContext->windows.Post([this] { m_pWindows = std::make_unique<CMirrorWindows>(); });
    return ResultOf(m_bCreated);
}

ruxret CMirrorServer::set_server_settings(uint32_t ulSetting, uint32_t ulValue, const void* pData, uint32_t ulLen)
{
    return Update([&]() VANTU_REQUIRES(m_cs) {
        switch (ulSetting) {
        case ms_setting_pairing: return ulValue == ms_pairing_random_code;
        case ms_setting_suppress_password_window: m_bPasswordSuppressed = ulValue != 0; return true;
        case ms_setting_present_id: return AssignText(m_strPresentId, pData, ulLen);
        case ms_setting_service_name: return AssignText(m_strServiceName, pData, ulLen);
        default: return false;
        }
    });
}

ruxret CMirrorServer::set_window_style(uint32_t ulWindow, uint32_t ulStyle)
{
    if (ulWindow != ms_window_screen && ulWindow != ms_window_password)
        return rux_error;
    return Update([&]() VANTU_REQUIRES(m_cs) {
        (ulWindow == ms_window_screen ? m_layout.ulScreenStyle : m_layout.ulPasswordStyle) = ulStyle;
        return true;
    });
}

ruxret CMirrorServer::set_screen_rect(rux_rect rect)
{
    if (!HasArea(rect))
        return rux_error;
    return Update([&]() VANTU_REQUIRES(m_cs) {
        m_layout.rcScreen = rect;
        return true;
    });
}

ruxret CMirrorServer::create_video_window(uint32_t* pulIndex, rux_rect rect)
{
    return Update([&]() VANTU_REQUIRES(m_cs) {
        if (!pulIndex || !HasArea(rect) || m_layout.videoWindows.size() >= kMaxVideoWindows)
            return false;
        *pulIndex = m_ulNextIndex++;
        m_layout.videoWindows[*pulIndex] = {rect};
        return true;
    });
}

ruxret CMirrorServer::attach_video_window(uint32_t ulIndex)
{
    return UpdateVideoWindow(ulIndex, [](auto& window) { window.bAttached = true; });
}

ruxret CMirrorServer::detach_video_window(uint32_t ulIndex)
{
    return UpdateVideoWindow(ulIndex, [](auto& window) { window.bAttached = false; });
}

ruxret CMirrorServer::destroy_video_window(uint32_t ulIndex)
{
    return Update([&]() VANTU_REQUIRES(m_cs) { return m_layout.videoWindows.erase(ulIndex) != 0; });
}

ruxret CMirrorServer::move_video_window(uint32_t ulIndex, rux_rect rect)
{
    return HasArea(rect) ? UpdateVideoWindow(ulIndex, [&](auto& window) { window.rect = rect; }) : rux_error;
}

ruxret CMirrorServer::start_ms(uint32_t bNotPublish)
{
    if (m_pListener)
        return rux_ok;

    std::unique_ptr<CDeviceListener> pListener(new CDeviceListener(*this));
    const CAutoLock lock(m_cs); // Keeps the first device waiting until there is a code.
    const std::optional<std::string> address = m_bCreated ? pListener->ListenOnNetwork() : std::nullopt;
    if (!address || !RenewCode())
        return rux_error;

    m_pListener = std::move(pListener);
    m_strAddress = *address;
    Notify(ms_msg_started);
    return publish_ms(!bNotPublish);
}

ruxret CMirrorServer::publish_ms(uint32_t bPublish)
{
    return Update([&]() VANTU_REQUIRES(m_cs) {
        if (bPublish && !m_pListener)
            return false;
        m_bPublished = bPublish;
        if (bPublish) {
            rux_ms_service service{};
            m_strServiceName.copy(service.name, sizeof(service.name) - 1);
            m_strAddress.copy(service.address, sizeof(service.address) - 1);
            Notify(ms_msg_service_published, &service, sizeof(service));
        }
        return true;
    });
}

ruxret CMirrorServer::show_ms(uint32_t bShow)
{
    return Update([&]() VANTU_REQUIRES(m_cs) {
        if (std::exchange(m_layout.bShown, bShow != 0) != (bShow != 0))
            Notify(bShow ? ms_msg_window_shown : ms_msg_window_hidden);
        return true;
    });
}

ruxret CMirrorServer::stop_ms()
{
    m_pListener.reset();
    publish_ms(false);
    return rux_ok;
}

ruxret CMirrorServer::destroy_ms()
{
    Close();
    m_pContext->events.Flush();
    return rux_ok;
}

void CMirrorServer::Close()
{
    stop_ms();
    m_pSource->Close();
    if (std::exchange(m_bCreated, false))
        m_pContext->windows.Invoke([this] { m_pWindows.reset(); });
}

std::optional<std::string> CMirrorServer::PairingCode() const
{
    const CAutoLock lock(m_cs);
    return m_strCode;
}

void CMirrorServer::OnWrongCode()
{
    Update([this]() VANTU_REQUIRES(m_cs) { return ++m_ulWrongCodes >= kMaxWrongCodes && RenewCode(); });
}

void CMirrorServer::OnPaired(uint32_t ulDeviceType)
{
    const CAutoLock lock(m_cs);
    m_bConnected = true;
    PostLayout();
    Notify(ms_msg_device_connected, &ulDeviceType, sizeof(ulDeviceType));
}

void CMirrorServer::OnPicture(PicturePtr pPicture)
{
    m_pSource->Push(pPicture);
    PostPicture(std::move(pPicture));
}

void CMirrorServer::OnSessionEnded(CMirrorSession::State state)
{
    const uint32_t ulReason = state == CMirrorSession::State::Left     ? kDeviceLeft
                              : state == CMirrorSession::State::Broken ? kProtocolBroken
                                                                       : kConnectionEnded;
    const CAutoLock lock(m_cs);
    m_bConnected = false;
    PostLayout();
    PostPicture(nullptr);
    Notify(ms_msg_device_disconnected, &ulReason, sizeof(ulReason));
}

void CMirrorServer::PostLayout()
{
    const std::string strText =
        m_strServiceName + '\n' + m_strPresentId + "\nAddress: " + m_strAddress + "\nPairing code: " + m_strCode;
    const bool bAsksForDevice = m_bPublished && !m_bConnected && !m_bPasswordSuppressed;
    m_layout.strPasswordText = bAsksForDevice ? ToUtf16(strText.c_str()) : std::wstring();
    // After Stop there are no windows to update.
    (void)m_pContext->windows.Post([this, layout = m_layout] { m_pWindows->Update(layout); });
}

// Pictures do not queue up when the windows are slower than the device.
void CMirrorServer::PostPicture(PicturePtr pPicture)
{
    const CAutoLock lock(m_cs);
    if (std::exchange(m_pictureForWindows, std::move(pPicture)))
        return;
    // After Stop there are no windows to update.
    (void)m_pContext->windows.Post([this] {
        const CAutoLock takeLock(m_cs);
        m_pWindows->ShowPicture(*std::exchange(m_pictureForWindows, std::nullopt));
    });
}

bool CMirrorServer::RenewCode()
{
    m_ulWrongCodes = 0;
    m_strCode = RandomCode().value_or(std::string()); // No device can match an empty one.
    if (!m_strCode.empty())
        Notify(ms_msg_pairing_code, m_strCode.c_str(), m_strCode.size() + 1);
    return !m_strCode.empty();
}

void CMirrorServer::Notify(rux_ms_msg msg, const void* pData, size_t len) const
{
    if (!m_pSink)
        return;
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    // After Stop nobody is left to hear of it.
    (void)m_pContext->events.Post([pSink = m_pSink, msg, data = std::vector(pBytes, pBytes + len)] {
        pSink->on_ms_message(msg, data.data(), static_cast<uint32_t>(data.size()));
    });
}

} // namespace vantu::rux
