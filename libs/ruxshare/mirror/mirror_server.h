#pragma once

#include "ruxshare/capture/pushed_source.h"
#include "ruxshare/common/context.h"
#include "ruxshare/mirror/device_listener.h"
#include "ruxshare/mirror/mirror_windows.h"

namespace vantu::rux {

// Lets a device on the network that knows the pairing code send its screen, for the server's windows and for a share.
class CMirrorServer final : public CObject<rux_mirror_server>, CDeviceListener::IOwner
{
public:
    explicit CMirrorServer(ContextPtr pContext);
    ~CMirrorServer() override { Close(); }

    // Outlives the server, and is gone with it.
    std::shared_ptr<CSource> Source() const { return m_pSource; }

    // The sink may be null.
    ruxret create_ms(rux_ms_sink* pSink) override;
    ruxret set_server_settings(uint32_t ulSetting, uint32_t ulValue, const void* pData, uint32_t ulLen) override;
    ruxret set_window_style(uint32_t ulWindow, uint32_t ulStyle) override;
    ruxret set_screen_rect(rux_rect rect) override;
    ruxret create_video_window(uint32_t* pulIndex, rux_rect rect) override;
    ruxret attach_video_window(uint32_t ulIndex) override;
    ruxret detach_video_window(uint32_t ulIndex) override;
    ruxret destroy_video_window(uint32_t ulIndex) override;
    ruxret move_video_window(uint32_t ulIndex, rux_rect rect) override;
    ruxret start_ms(uint32_t bNotPublish) override;
    ruxret publish_ms(uint32_t bPublish) override;
    ruxret show_ms(uint32_t bShow) override;
    ruxret stop_ms() override;
    ruxret destroy_ms() override;

private:
    std::optional<std::string> PairingCode() const override;
    void OnWrongCode() override;
    void OnPaired(uint32_t ulDeviceType) override;
    void OnPicture(PicturePtr pPicture) override;
    void OnSessionEnded(CMirrorSession::State state) override;

    // Makes a change under the lock, and has the windows follow if it succeeds.
    template <class Change>
    ruxret Update(Change change);
    ruxret UpdateVideoWindow(uint32_t ulIndex, const std::function<void(MirrorLayout::VideoWindow&)>& change);
    void PostLayout() VANTU_REQUIRES(m_cs);
    void PostPicture(PicturePtr pPicture);
    [[nodiscard]] bool RenewCode() VANTU_REQUIRES(m_cs);
    void Notify(rux_ms_msg msg, const void* pData = nullptr, size_t len = 0) const VANTU_REQUIRES(m_cs);
    // Once stop_ms has ended the listener's thread, nobody but the caller, who serialises the calls of the interface,
    // is left to read the flag: so it is cleared without the lock, which the window thread's tasks take.
    void Close() VANTU_NO_THREAD_SAFETY_ANALYSIS;

    const ContextPtr m_pContext;
    const std::shared_ptr<CPushedSource> m_pSource = std::make_shared<CPushedSource>();
    std::unique_ptr<CDeviceListener> m_pListener; // While started. The owner's thread's.

    CCriticalSection m_cs; // Guards this group against the listener's thread.
    bool m_bCreated VANTU_GUARDED_BY(m_cs) = false;
    rux_ms_sink* m_pSink VANTU_GUARDED_BY(m_cs) = nullptr;
    MirrorLayout m_layout VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulNextIndex VANTU_GUARDED_BY(m_cs) = 0;
    std::string m_strServiceName VANTU_GUARDED_BY(m_cs) = "Vantu";
    std::string m_strPresentId VANTU_GUARDED_BY(m_cs);
    std::string m_strAddress VANTU_GUARDED_BY(m_cs);
    std::string m_strCode VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulWrongCodes VANTU_GUARDED_BY(m_cs) = 0;
    bool m_bPublished VANTU_GUARDED_BY(m_cs) = false;
    bool m_bConnected VANTU_GUARDED_BY(m_cs) = false;
    bool m_bPasswordSuppressed VANTU_GUARDED_BY(m_cs) = false;
    std::optional<PicturePtr> m_pictureForWindows VANTU_GUARDED_BY(m_cs); // While the window thread has yet to take it.

    std::unique_ptr<CMirrorWindows> m_pWindows; // The window thread's.
};

// A device on a cable: its driver speaks the same protocol through a named pipe, and needs no pairing code.
class CWiredDevice final : CDeviceListener::IOwner
{
public:
    [[nodiscard]] bool Listen() { return m_listener.ListenOnPipe(L"\\\\.\\pipe\\vantu-mirror"); }
    std::shared_ptr<CSource> Source() const { return m_pSource; }

private:
    std::optional<std::string> PairingCode() const override { return std::nullopt; }
    void OnWrongCode() override {}
    void OnPaired(uint32_t) override {}
    void OnPicture(PicturePtr pPicture) override { m_pSource->Push(std::move(pPicture)); }
    void OnSessionEnded(CMirrorSession::State) override {}

    const std::shared_ptr<CPushedSource> m_pSource = std::make_shared<CPushedSource>();
    CDeviceListener m_listener{*this};
};

} // namespace vantu::rux
